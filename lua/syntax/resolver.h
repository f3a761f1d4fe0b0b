// Gives every name of a parsed chunk its place, so that nothing is looked up by name at run time.
//
// The resolver opens one scope for each Block, exactly as the executor creates one Environment for each.
// A local is then found by (depth, slot): so many environments up, at that slot.
#pragma once

#include "lua/syntax/tree.h"
#include "runtime/ek/span.h"
#include "runtime/ek/unordered_map.h"

namespace eskarn::lua {

// A use of a name that no scope declares. It points into the tree.
struct GlobalUse {
    const ek::string* name;
    Binding* binding;
};

class Resolver {
public:
    explicit Resolver(const ek::string& chunkName) : chunkName(chunkName) {}

    // Resolves the locals and returns, in source order, the uses that are left for the global slots.
    ek::vector<GlobalUse> resolveChunk(ParsedChunk& chunk);

private:
    struct Scope {
        ek::unordered_map<ek::string, size_t> locals;
        size_t nextSlot = 0;
    };

    void beginScope();
    size_t endScope();
    size_t declareLocal(const ek::string& name);
    void declareTarget(AssignTarget& target);
    bool findLocal(const ek::string& name, int32_t& depth, size_t& slot) const;
    void resolveName(const ek::string& name, Binding& binding);

    void resolveBlock(Block& block, ek::span<const ek::string> leadingNames = {});
    void resolveStatement(Stmt& statement);
    void resolveAssignment(AssignmentStmt& assignment);
    void resolveAssignTarget(AssignTarget& target);
    void resolveFunction(FunctionExpr& function);
    void resolveExpression(const ExprPtr& expression);
    void resolveExpressionList(const ExprList& expressions);
    void requireRoomToNest(uint32_t line) const;

    const ek::string& chunkName;
    ek::vector<Scope> scopes;  // innermost last
    ek::vector<GlobalUse> globalUses;
    size_t functionsSeen = 0;
};

}  // namespace eskarn::lua
