// Blocks and their environments, and the dispatch over statements.

#include "lua/engine/interpreter.h"

namespace eskarn::lua {

// The values from `initialSlots` to the top of the stack (arguments, loop variables) become the block's first
// slots. They are gone afterwards, unless a return is under way: the call that it ends clears up all at once.
LuaVM::Impl::Flow LuaVM::Impl::executeBlock(const Block& block, Environment* enclosing, Value* initialSlots,
                                            BlockRole role) {
    if (block.containsFunction) return executeSharedBlock(block, enclosing, initialSlots, role);

    stack.resize(initialSlots, block.slotCount);
    Environment env{initialSlots, enclosing};
    const Flow flow = executeStatements(block, &env);
    if (flow != Flow::Return) stack.popTo(initialSlots);
    return flow;
}

[[gnu::noinline]] LuaVM::Impl::Flow LuaVM::Impl::executeSharedBlock(const Block& block,
                                                                    Environment* enclosing,
                                                                    Value* initialSlots, BlockRole role) {
    const Ref env(new SharedEnvironment(block.slotCount, requireSharedEnvironment(enclosing)));
    env->isLoopBody = role == BlockRole::LoopBody;
    for (size_t i = 0; initialSlots + i < stack.end(); ++i) env->slots[i] = ek::move(initialSlots[i]);
    stack.popTo(initialSlots);
    return executeStatements(block, env.get());
}

LuaVM::Impl::Flow LuaVM::Impl::executeStatements(const Block& block, Environment* env) {
    requireRoomToRecurse();
    for (const StmtPtr& statement : block.statements) {
        const Flow flow = executeStatement(*statement, env);
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

inline LuaVM::Impl::Flow LuaVM::Impl::executeStatement(const Stmt& statement, Environment* env) {
    Value* const start = stack.end();
    switch (statement.kind) {
        case StmtKind::Expression:
            evaluateCall(statement.as<ExpressionStmt>().expression->as<CallExpr>(), env);
            stack.popTo(start);
            break;
        case StmtKind::Assignment: executeAssignment(statement.as<AssignmentStmt>(), env); break;
        case StmtKind::FunctionDeclaration:
            declareFunction(statement.as<FunctionDeclarationStmt>(), env);
            break;
        case StmtKind::If: return executeIf(statement.as<IfStmt>(), env);
        case StmtKind::While:
        case StmtKind::NumericFor:
        case StmtKind::GenericFor: return executeLoop(statement, env);
        case StmtKind::Return:
            evaluateExpressionList(statement.as<ReturnStmt>().values, env);
            returnCount = stack.end() - start;
            return Flow::Return;
        case StmtKind::Break: breakLine = statement.line; return Flow::Break;
    }
    return Flow::Normal;
}

inline LuaVM::Impl::Flow LuaVM::Impl::executeIf(const IfStmt& statement, Environment* env) {
    const Block* chosen = &statement.elseBlock;
    for (const IfStmt::Branch& branch : statement.branches) {
        if (!evaluateCondition(*branch.condition, env)) continue;
        chosen = &branch.block;
        break;
    }
    if (chosen->statements.empty()) return Flow::Normal;
    return executeBlock(*chosen, env, stack.end(), BlockRole::Plain);
}

[[gnu::noinline]] void LuaVM::Impl::declareFunction(const FunctionDeclarationStmt& declaration,
                                                    Environment* env) {
    const AssignTarget& target = declaration.target;
    const bool isNamed = target.kind == AssignTargetKind::Name;
    pushScriptFunction(isNamed ? target.name.c_str() : "<function>", *declaration.function, env);
    assignTarget(target, stack.top(), env);
    stack.pop();
}

}  // namespace eskarn::lua
