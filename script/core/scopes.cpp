// Binding and unbinding names.
#include "script/core/scopes.h"

#include "script/core/errors.h"

namespace eskarn::script {
namespace {

constinit const Variable kMissingArgument;

// Out of line, or every call would register an unwinding frame for the sake of `new`.
[[gnu::noinline]] Binding* newBinding() noexcept {
    return new Binding;
}

}  // namespace

Symbol* SymbolTable::intern(ek::string_view name) {
    const auto known = symbols_.find(name);
    if (known != symbols_.end()) return known->second.get();
    return (symbols_[ek::string(name)] = ek::make_unique<Symbol>()).get();
}

// The bottom scope takes the `native` names that are declared outside every call and loop.
ScopeStack::ScopeStack(ScopeLane lane) : lane_(static_cast<uint32_t>(lane)) {
    push(Kind::Function);
}

ScopeStack::~ScopeStack() {
    popTo(0);
    while (spare_) delete ek::exchange(spare_, spare_->nextInScope);
}

void ScopeStack::swap(ScopeStack& other) noexcept {
    ek::swap(lane_, other.lane_);
    ek::swap(innermost_[0], other.innermost_[0]);
    ek::swap(innermost_[1], other.innermost_[1]);
    ek::swap(scopes_, other.scopes_);
    ek::swap(spare_, other.spare_);
    ek::swap(hiddenArguments_, other.hiddenArguments_);
}

void ScopeStack::popTo(uint32_t remaining) noexcept {
    while (depth() > remaining) {
        const Scope& scope = scopes_.back();
        for (Binding* binding = scope.bindings; binding;) {
            binding->symbol->meanings[lane_].newest = binding->hidden;
            binding->value = Variable();
            binding = ek::exchange(binding->nextInScope, ek::exchange(spare_, binding));
        }
        innermost_[static_cast<size_t>(scope.kind)] = scope.enclosing;
        scopes_.pop_back();
    }
}

void ScopeStack::resetNewestScope() noexcept {
    for (Binding* binding = scopes_.back().bindings; binding; binding = binding->nextInScope)
        binding->value = Variable();
}

Variable& ScopeStack::bindInScope(Symbol* name, ScopeTarget target) noexcept {
    const Kind kind = target == ScopeTarget::Block ? Kind::Block : Kind::Function;
    // Only a damaged ESBC file declares a local outside every block scope.
    if (kind == Kind::Block && !hasBlockScope()) return bindInScope(name, ScopeTarget::Function);
    return bindAtLevel(name, innermost_[static_cast<size_t>(kind)]);
}

// The scope need not be the newest: `native` reaches past the blocks inside its function.
[[gnu::always_inline]] inline Variable& ScopeStack::bindAtLevel(Symbol* name, uint32_t level) noexcept {
    Binding** link = &name->meanings[lane_].newest;
    while ((*link)->level > level) link = &(*link)->hidden;
    if ((*link)->level == level) return (*link)->value;

    Binding* binding = spare_ ? ek::exchange(spare_, spare_->nextInScope) : newBinding();
    binding->level = level;
    binding->symbol = name;
    binding->hidden = ek::exchange(*link, binding);
    binding->nextInScope = ek::exchange(scopes_[level - 1].bindings, binding);
    return binding->value;
}

void ScopeStack::bindParameters(const ek::vector<Symbol*>& parameters, Arguments arguments) noexcept {
    for (size_t i = parameters.size(); i-- > 0;) {
        Variable& parameter = bindAtLevel(parameters[i], depth());
        parameter = valueOrNil(arguments, i);
    }
}

// Of two parameters with one name the first counts, so it is shown last.
void ScopeStack::enterFastCall(const ek::vector<Symbol*>& parameters, Arguments arguments) {
    if (!hiddenArguments_.try_grow(hiddenArguments_.size() + parameters.size()))
        fail("out of memory while calling a function");
    for (size_t i = parameters.size(); i-- > 0;) {
        Symbol::Meaning& meaning = parameters[i]->meanings[lane_];
        hiddenArguments_.push_back({meaning.argument, meaning.argumentLevel});
        meaning.argument = i < arguments.size() ? &arguments[i] : &kMissingArgument;
        meaning.argumentLevel = depth() + 1;
    }
}

void ScopeStack::leaveFastCall(const ek::vector<Symbol*>& parameters) noexcept {
    for (Symbol* name : parameters) {
        Symbol::Meaning& meaning = name->meanings[lane_];
        const HiddenArgument& hidden = hiddenArguments_.back();
        meaning.argument = hidden.argument;
        meaning.argumentLevel = hidden.level;
        hiddenArguments_.pop_back();
    }
}

}  // namespace eskarn::script
