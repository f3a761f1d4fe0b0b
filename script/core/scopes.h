// Names and the scopes that bind them.
//
// Scoping is dynamic: a name means its newest live binding, whoever made it. So each interned name simply
// points at that binding, which points at the one it hides, down to the global. A lookup costs the same at
// any depth, and there is no cache to go stale. Bindings never move.
#pragma once

#include "runtime/ek/unique_ptr.h"
#include "runtime/ek/unordered_map.h"
#include "script/core/value.h"

namespace eskarn::script {

// The program and the decay function each have scopes of their own, and share only the globals.
enum class ScopeLane : uint32_t { Program, Decay };

// Where an assignment puts a name.
enum class ScopeTarget : uint8_t {
    Nearest,   // the variable that the name means now, else a new global
    Function,  // `native`: the innermost call or `for` loop
    Block,     // `local`: the innermost block
};

struct Symbol;

struct Binding {
    Variable value;
    uint32_t level = 0;  // the scope's position on its stack, from 1; 0 for a global
    Symbol* symbol = nullptr;
    Binding* hidden = nullptr;
    Binding* nextInScope = nullptr;
};

struct Symbol {
    struct Meaning {
        Binding* newest = nullptr;
        // Set while the name is a parameter of a running fast call, whose arguments stay with its caller:
        // the argument of the innermost such call, and the level that it shows over.
        const Variable* argument = nullptr;
        uint32_t argumentLevel = 0;
    };

    Symbol() { meanings[0].newest = meanings[1].newest = &global; }
    Symbol(const Symbol&) = delete;

    Meaning meanings[2];  // by ScopeLane
    Binding global;       // nil until defined
    bool globalDefined = false;
};

class SymbolTable {
public:
    Symbol* intern(ek::string_view name);

private:
    ek::unordered_map<ek::string, ek::unique_ptr<Symbol>> symbols_;
};

class ScopeStack {
public:
    enum class Kind : uint8_t { Function, Block };

    explicit ScopeStack(ScopeLane lane);
    ScopeStack(const ScopeStack&) = delete;
    ~ScopeStack();
    void swap(ScopeStack& other) noexcept;

    void push(Kind kind) noexcept {
        uint32_t& innermost = innermost_[static_cast<size_t>(kind)];
        Scope& scope = scopes_.emplace_back();
        scope.enclosing = innermost;
        scope.kind = kind;
        innermost = depth();
    }
    void pop() noexcept { popTo(depth() - 1); }
    void popTo(uint32_t remaining) noexcept;
    uint32_t depth() const { return static_cast<uint32_t>(scopes_.size()); }
    void resetNewestScope() noexcept;  // makes all its variables nil
    bool hasBlockScope() const { return innermost_[static_cast<size_t>(Kind::Block)] != 0; }

    // Nil for a name that means nothing.
    const Variable& resolveVariable(const Symbol* name) const {
        const Symbol::Meaning& meaning = name->meanings[lane_];
        return meaning.argumentLevel > meaning.newest->level ? *meaning.argument : meaning.newest->value;
    }

    bool isBound(Symbol* name) const {
        return name->meanings[lane_].argumentLevel != 0 || resolveExistingVariableFastMutable(name);
    }

    // The variable that an assignment would change; null when there is none. Never a fast call's argument.
    Variable* resolveExistingVariableFastMutable(Symbol* name) const {
        Binding* binding = name->meanings[lane_].newest;
        return binding->level != 0 || name->globalDefined ? &binding->value : nullptr;
    }

    // The variable for `name` in the target scope, made as nil when it is not there yet.
    Variable& bind(Symbol* name, ScopeTarget target) {
        if (target != ScopeTarget::Nearest) return bindInScope(name, target);
        Binding* binding = name->meanings[lane_].newest;
        if (binding->level == 0) name->globalDefined = true;
        return binding->value;
    }

    // Fills the newest scope. Missing arguments are nil; of two parameters with one name the first counts.
    void bindParameters(const ek::vector<Symbol*>& parameters, Arguments arguments) noexcept;

    // A fast call's arguments show over every binding made before it began, and so over the arguments of
    // the fast calls it runs in, which stay visible where it has no parameter of their name. Calls leave
    // in the opposite order to that in which they entered. Entering fails, changing nothing, when the
    // memory cannot hold what the parameters hide.
    void enterFastCall(const ek::vector<Symbol*>& parameters, Arguments arguments);
    void leaveFastCall(const ek::vector<Symbol*>& parameters) noexcept;

private:
    struct Scope {
        Binding* bindings = nullptr;
        uint32_t enclosing = 0;  // the level of the next scope of the same kind
        Kind kind = Kind::Block;
    };

    Variable& bindInScope(Symbol* name, ScopeTarget target) noexcept;
    Variable& bindAtLevel(Symbol* name, uint32_t level) noexcept;

    uint32_t lane_;
    uint32_t innermost_[2] = {};  // levels by Kind; 0 for none
    ek::vector<Scope> scopes_;
    Binding* spare_ = nullptr;  // chained through nextInScope

    // What each parameter of a running fast call hid, innermost call last. It grows with the depth of nested
    // calls and keeps its room, so that calls no deeper than before allocate nothing.
    struct HiddenArgument {
        const Variable* argument = nullptr;
        uint32_t level = 0;
    };
    ek::vector<HiddenArgument> hiddenArguments_;
};

// Pushes a scope, and in the end pops it with any that were left above it.
class ScopeGuard {
public:
    ScopeGuard(ScopeStack& scopes, ScopeStack::Kind kind) : scopes_(scopes), below_(scopes.depth()) {
        scopes.push(kind);
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ~ScopeGuard() { scopes_.popTo(below_); }

private:
    ScopeStack& scopes_;
    uint32_t below_;
};

}  // namespace eskarn::script
