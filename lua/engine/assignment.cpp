// Assignments. All values are evaluated first; a target's table and key only when its turn comes.

#include "lua/engine/walker.h"
#include "lua/values/operators.h"

namespace eskarn::lua {

void LuaVM::Impl::executeAssignment(const AssignmentStmt& assignment, Environment* env) {
    const size_t count = assignment.targets.size();
    const size_t values = stack.size();
    if (count == 1 && assignment.values.size() == 1) {
        const auto* binary = asExpr<BinaryExpr>(*assignment.values[0]);
        if (binary && binary->op == TokenKind::DotDot)
            return assignConcatenation(assignment.targets[0], *binary, env);
        evaluateExpression(*assignment.values[0], env);
        assignTarget(assignment.targets[0], values, env);
        stack.pop();
        return;
    }
    evaluateExpressionList(assignment.values, env);
    stack.resizeTo(values + count);
    for (size_t i = 0; i < count; ++i) assignTarget(assignment.targets[i], values + i, env);
    stack.popTo(values);
}

// In `s = s .. piece` the old s is about to be overwritten. Letting go of it before joining usually leaves
// the left operand as the only owner of its text, which then grows in place: building a string stays linear.
// When there is no room for the result, the assignment does not happen, and s gets its text back.
[[gnu::noinline]] void LuaVM::Impl::assignConcatenation(const AssignTarget& target, const BinaryExpr& joined,
                                                        Environment* env) {
    const size_t first = stack.size();
    evaluateExpression(*joined.left, env);
    evaluateExpression(*joined.right, env);

    Table* const table = target.kind == AssignTargetKind::Name ? nullptr : &pushTableAndKey(target, env);
    Value* const operands = stack.at(first);
    Value* const old = table ? table->find(stack.top()) : &variableAt(target, env);
    const bool sharesLeft =
        old && old->isString() && operands[0].isString() && old->text().data() == operands[0].text().data();
    if (sharesLeft) old->string() = {};
    if (!tryConcatenate(operands[0], operands[1])) {
        if (sharesLeft) *old = operands[0];
        failOutOfMemory(kJoiningStrings);
    }

    if (table) {
        table->set(stack.top(), ek::move(operands[0]));
    } else {
        *old = ek::move(operands[0]);
    }
    stack.popTo(first);
}

// Moves the value at position `value` on the stack into the target.
void LuaVM::Impl::assignTarget(const AssignTarget& target, size_t value, Environment* env) {
    if (target.kind == AssignTargetKind::Name) {
        variableAt(target, env) = ek::move(*stack.at(value));
        return;
    }
    Table& table = pushTableAndKey(target, env);
    table.set(stack.top(), ek::move(*stack.at(value)));
    stack.pop();
    stack.pop();
}

// The table's value stays on the stack, and keeps the table where it is when the stack moves.
Table& LuaVM::Impl::pushTableAndKey(const AssignTarget& target, Environment* env) {
    evaluateExpression(*target.object, env);
    if (!stack.top().is<Table>()) failAttempt(target.line, "assign into", stack.top());
    Table& table = stack.top().as<Table>();
    evaluateExpression(*target.key, env);
    if (!tryMakeKeyFromValue(stack.top())) failRuntime(target.line, kUnusableIndex);
    return table;
}

}  // namespace eskarn::lua
