// The innermost steps of the tree walker, which are compiled into each place that takes them: calling
// one would cost more than what it does.
#pragma once

#include "lua/engine/interpreter.h"

namespace eskarn::lua {

#define WALKER_STEP [[gnu::always_inline]] inline

WALKER_STEP Value& LuaVM::Impl::variableAt(const Binding& binding, Environment* env) noexcept {
    if (binding.depth == 0) return env->slots[binding.slot];
    if (binding.isGlobal()) return globalValues[binding.globalSlot];
    return resolveLocalEnvironment(env, binding.depth)->slots[binding.slot];
}

WALKER_STEP const Value& LuaVM::Impl::valueOfLeaf(const Expr& leaf, Environment* env) noexcept {
    if (leaf.kind == ExprKind::Literal) return leaf.as<LiteralExpr>().value;
    return variableAt(leaf.as<VariableExpr>(), env);
}

WALKER_STEP void LuaVM::Impl::evaluateExpression(const Expr& expression, Environment* env) {
    if (isLeaf(expression)) {
        stack.push(valueOfLeaf(expression, env));
    } else if (expression.kind == ExprKind::Binary) {
        evaluateBinary(expression.as<BinaryExpr>(), env);
    } else if (expression.kind == ExprKind::Call) {
        evaluateCall(expression.as<CallExpr>(), env, Results::First);
    } else {
        evaluateOther(expression, env);
    }
}

WALKER_STEP void LuaVM::Impl::evaluateExpressionList(const ExprList& expressions, Environment* env) {
    for (const ExprPtr& expression : expressions) {
        if (expression->kind == ExprKind::Call && &expression == &expressions.back()) {
            evaluateCall(expression->as<CallExpr>(), env, Results::All);
        } else {
            evaluateExpression(*expression, env);
        }
    }
}

WALKER_STEP bool LuaVM::Impl::evaluateCondition(const Expr& condition, Environment* env) {
    evaluateExpression(condition, env);
    const bool holds = stack.top().isTruthy();
    stack.pop();
    return holds;
}

WALKER_STEP LuaVM::Impl::Flow LuaVM::Impl::executeReturn(const ReturnStmt& statement, Environment* env) {
    const size_t first = stack.size();
    evaluateExpressionList(statement.values, env);
    returned = first;
    return Flow::Return;
}

WALKER_STEP LuaVM::Impl::Flow LuaVM::Impl::executeStatements(const Block& block, Environment* env) {
    for (const StmtPtr& statement : block.statements) {
        if (statement->kind == StmtKind::Return) return executeReturn(statement->as<ReturnStmt>(), env);
        const Flow flow = executeStatement(*statement, env);
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

// The values from `initialSlots` to the top of the stack (arguments, loop variables) become the block's first
// slots. They are gone afterwards, unless a return is under way: the call that it ends clears up all at once.
// An exception skips the detach; the handler that resumes the script cuts the stack back, attachments too.
WALKER_STEP LuaVM::Impl::Flow LuaVM::Impl::executeBlock(const Block& block, Environment* enclosing,
                                                        size_t initialSlots, BlockRole role) {
    if (block.containsFunction) return executeSharedBlock(block, enclosing, initialSlots, role);

    stack.padTo(initialSlots + block.slotCount);
    StackEnvironment env{{stack.at(initialSlots), enclosing}};
    stack.attach(env);
    const Flow flow = executeStatements(block, &env);
    stack.detach(env);
    if (flow != Flow::Return) stack.popTo(initialSlots);
    return flow;
}

#undef WALKER_STEP

}  // namespace eskarn::lua
