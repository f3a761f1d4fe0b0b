// The resolver's walk. The order within a statement is what decides which declaration a name means.

#include "lua/syntax/resolver.h"

#include "lua/syntax/parser.h"
#include "runtime/base/stack_guard.h"

namespace eskarn::lua {

ek::vector<GlobalUse> Resolver::resolveChunk(ParsedChunk& chunk) {
    resolveBlock(chunk);
    return ek::move(globalUses);
}

void Resolver::beginScope() {
    scopes.emplace_back();
}

size_t Resolver::endScope() {
    const size_t slotCount = scopes.back().nextSlot;
    scopes.pop_back();
    return slotCount;
}

// A name declared twice gets a second slot: functions made in between keep using the first.
size_t Resolver::declareLocal(const ek::string& name) {
    Scope& scope = scopes.back();
    return scope.locals[name] = scope.nextSlot++;
}

void Resolver::declareTarget(AssignTarget& target) {
    target.depth = 0;
    target.slot = declareLocal(target.name);
}

bool Resolver::findLocal(const ek::string& name, int32_t& depth, size_t& slot) const {
    for (size_t skipped = 0; skipped < scopes.size(); ++skipped) {
        const auto& locals = scopes[scopes.size() - 1 - skipped].locals;
        const auto found = locals.find(name);
        if (found == locals.end()) continue;
        depth = static_cast<int32_t>(skipped);
        slot = found->second;
        return true;
    }
    return false;
}

void Resolver::resolveName(const ek::string& name, Binding& binding) {
    if (!findLocal(name, binding.depth, binding.slot)) globalUses.push_back({&name, &binding});
}

// Chains within chains can make a tree deeper than its parse ever was.
void Resolver::requireRoomToNest(uint32_t line) const {
    if (!ek::stack_has_room()) failParse(chunkName, line, 1, kNestedTooDeeply);
}

void Resolver::resolveBlock(Block& block, ek::span<const ek::string> leadingNames) {
    const size_t functionsBefore = functionsSeen;
    beginScope();
    for (const ek::string& name : leadingNames) declareLocal(name);
    for (const StmtPtr& statement : block.statements) resolveStatement(*statement);
    block.slotCount = endScope();
    block.containsFunction = functionsSeen != functionsBefore;
}

void Resolver::resolveStatement(Stmt& statement) {
    requireRoomToNest(statement.line);
    switch (statement.kind) {
        case StmtKind::Expression: return resolveExpression(statement.as<ExpressionStmt>().expression);
        case StmtKind::Assignment: return resolveAssignment(statement.as<AssignmentStmt>());
        case StmtKind::FunctionDeclaration: {
            // The name comes first, so that a local function can call itself.
            auto& declaration = statement.as<FunctionDeclarationStmt>();
            if (declaration.isLocal) {
                declareTarget(declaration.target);
            } else {
                resolveAssignTarget(declaration.target);
            }
            return resolveFunction(*declaration.function);
        }
        case StmtKind::If: {
            auto& choice = statement.as<IfStmt>();
            for (IfStmt::Branch& branch : choice.branches) {
                resolveExpression(branch.condition);
                resolveBlock(branch.block);
            }
            return resolveBlock(choice.elseBlock);
        }
        case StmtKind::While: {
            auto& loop = statement.as<WhileStmt>();
            resolveExpression(loop.condition);
            return resolveBlock(loop.body);
        }
        case StmtKind::NumericFor: {
            auto& loop = statement.as<NumericForStmt>();
            resolveExpression(loop.start);
            resolveExpression(loop.limit);
            resolveExpression(loop.step);
            return resolveBlock(loop.body, {&loop.variable, 1});
        }
        case StmtKind::GenericFor: {
            auto& loop = statement.as<GenericForStmt>();
            resolveExpressionList(loop.iterators);
            return resolveBlock(loop.body, loop.names);
        }
        case StmtKind::Return: return resolveExpressionList(statement.as<ReturnStmt>().values);
        case StmtKind::Break: return;
    }
}

void Resolver::resolveAssignment(AssignmentStmt& assignment) {
    if (assignment.isLocal) {
        resolveExpressionList(assignment.values);  // first, so that `local x = x` reads the outer x
        for (AssignTarget& target : assignment.targets) declareTarget(target);
    } else {
        for (AssignTarget& target : assignment.targets) resolveAssignTarget(target);
        resolveExpressionList(assignment.values);
    }
}

void Resolver::resolveAssignTarget(AssignTarget& target) {
    if (target.kind == AssignTargetKind::Name) return resolveName(target.name, target);
    resolveExpression(target.object);
    resolveExpression(target.key);
}

void Resolver::resolveFunction(FunctionExpr& function) {
    ++functionsSeen;
    resolveBlock(function.body, function.parameters);
}

void Resolver::resolveExpressionList(const ExprList& expressions) {
    for (const ExprPtr& expression : expressions) resolveExpression(expression);
}

// An absent child is null and is passed over.
void Resolver::resolveExpression(const ExprPtr& expression) {
    if (!expression) return;
    Expr& node = *expression;
    requireRoomToNest(node.line);
    switch (node.kind) {
        case ExprKind::Literal: return;
        case ExprKind::Variable: return resolveName(node.as<VariableExpr>().name, node.as<VariableExpr>());
        case ExprKind::Unary: return resolveExpression(node.as<UnaryExpr>().operand);
        case ExprKind::Binary:
            resolveExpression(node.as<BinaryExpr>().left);
            return resolveExpression(node.as<BinaryExpr>().right);
        case ExprKind::Table:
            for (const TableExpr::Field& field : node.as<TableExpr>().fields) {
                resolveExpression(field.key);
                resolveExpression(field.value);
            }
            return;
        case ExprKind::Field: return resolveExpression(node.as<FieldExpr>().object);
        case ExprKind::Index:
            resolveExpression(node.as<IndexExpr>().object);
            return resolveExpression(node.as<IndexExpr>().key);
        case ExprKind::Call:
            resolveExpression(node.as<CallExpr>().receiver);
            resolveExpression(node.as<CallExpr>().callee);
            return resolveExpressionList(node.as<CallExpr>().arguments);
        case ExprKind::Function: return resolveFunction(node.as<FunctionExpr>());
    }
}

}  // namespace eskarn::lua
