// The dispatch over statements, branches, and the blocks whose environments closures can keep.

#include "lua/engine/walker.h"

namespace eskarn::lua {

LuaVM::Impl::Flow LuaVM::Impl::executeStatement(const Stmt& statement, Environment* env) {
    switch (statement.kind) {
        case StmtKind::If: return executeIf(statement.as<IfStmt>(), env);
        case StmtKind::While:
        case StmtKind::NumericFor:
        case StmtKind::GenericFor: return executeLoop(statement, env);
        // Rarely the way a return is reached: executeStatements handles returns itself, before it
        // dispatches here.
        case StmtKind::Return: return executeReturn(statement.as<ReturnStmt>(), env);
        // The line is kept because Flow carries none. A break that no loop takes up is thrown by
        // executeChunk as a BreakSignal with this line.
        case StmtKind::Break: breakLine = statement.line; return Flow::Break;
        case StmtKind::Assignment: executeAssignment(statement.as<AssignmentStmt>(), env); break;
        case StmtKind::FunctionDeclaration:
            declareFunction(statement.as<FunctionDeclarationStmt>(), env);
            break;
        case StmtKind::Expression:
            // Results::First leaves exactly one value, nil if the call returned none, so the
            // single pop restores the stack.
            evaluateCall(statement.as<ExpressionStmt>().expression->as<CallExpr>(), env, Results::First);
            stack.pop();
            break;
    }
    return Flow::Normal;
}

// Conditions are tried in order, and those after the first that holds are not evaluated. If none
// holds, the else block is chosen; an empty choice ends here, without setting up an environment.
inline LuaVM::Impl::Flow LuaVM::Impl::executeIf(const IfStmt& statement, Environment* env) {
    const Block* chosen = &statement.elseBlock;
    for (const IfStmt::Branch& branch : statement.branches) {
        if (!evaluateCondition(*branch.condition, env)) continue;
        chosen = &branch.block;
        break;
    }
    if (chosen->statements.empty()) return Flow::Normal;
    requireRoomToRecurse();
    return executeBlock(*chosen, env, stack.size(), BlockRole::Plain);
}

// Closures may outlive the block, so its slots live in a counted environment of their own instead
// of on the value stack. With initialSlots 5 and a stack of 7 values, those at positions 5 and 6
// move into slots 0 and 1, and the stack is cut back to 5. The caller must not pass more values
// than block.slotCount.
[[gnu::noinline]] LuaVM::Impl::Flow LuaVM::Impl::executeSharedBlock(const Block& block,
                                                                    Environment* enclosing,
                                                                    size_t initialSlots, BlockRole role) {
    const Ref env(new SharedEnvironment(block.slotCount, requireSharedEnvironment(enclosing)));
    env->isLoopBody = role == BlockRole::LoopBody;
    for (size_t i = initialSlots; i < stack.size(); ++i)
        env->slots[i - initialSlots] = ek::move(*stack.at(i));
    stack.popTo(initialSlots);
    return executeStatements(block, env.get());
}

void LuaVM::Impl::declareFunction(const FunctionDeclarationStmt& declaration, Environment* env) {
    const AssignTarget& target = declaration.target;
    const bool isNamed = target.kind == AssignTargetKind::Name;
    // The function stays on the stack during the assignment and is handed over as a position,
    // since evaluating the target's table and key can push and so move the stack.
    pushScriptFunction(isNamed ? target.name.c_str() : "<function>", *declaration.function, env);
    assignTarget(target, stack.size() - 1, env);
    stack.pop();
}

}  // namespace eskarn::lua
