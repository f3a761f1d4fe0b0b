// The four loops, for the executors that run a body to its end. `runBody` runs it once and returns its
// signal.
#pragma once

#include "script/core/line_evaluation.h"
#include "script/exec/loop_heads.h"

namespace eskarn::script {

// What a statement reports when it has done its work, unless a soft error got in the way.
inline BlockSignal carryOn(const EskarnScript& vm) {
    return vm.shouldAbortForSoftRaisedError() ? BlockSignal::Return : BlockSignal::None;
}

// A `break` ends here.
inline BlockSignal leaveLoop(BlockSignal fromBody) {
    return fromBody == BlockSignal::Break ? BlockSignal::None : fromBody;
}

// The loop's scope must be the innermost function scope. Of two names spelled alike, the first counts.
inline void bindLoopVariables(EskarnScript& vm, const ek::vector<Symbol*>& names, Variable* row) {
    for (size_t i = names.size(); i-- > 0;)
        vm.scopes.bind(names[i], ScopeTarget::Function) = ek::move(row[i]);
}

template <typename Body>
BlockSignal runWhileLoop(EskarnScript& vm, const ParsedScriptLine& head, Body runBody) {
    for (;;) {
        vm.setCurrentLine(head);
        if (!evaluateLineCondition(vm, head, "while") || vm.shouldAbortForSoftRaisedError())
            return carryOn(vm);
        if (const BlockSignal signal = runBody(); signal != BlockSignal::None) return leaveLoop(signal);
    }
}

// The condition runs after the body's scope has gone. `end` closes a `repeat` too, but has no condition.
template <typename Body>
BlockSignal runRepeatLoop(EskarnScript& vm, const ParsedScriptLine& closing, Body runBody) {
    for (;;) {
        if (const BlockSignal signal = runBody(); signal != BlockSignal::None) return leaveLoop(signal);
        vm.setCurrentLine(closing);
        if (closing.kind != ScriptLineKind::Until) vm.throwError("Missing until condition", "until");
        if (evaluateLineCondition(vm, closing, "until") || vm.shouldAbortForSoftRaisedError())
            return carryOn(vm);
    }
}

template <typename Body>
[[gnu::noinline]] BlockSignal runNumericFor(EskarnScript& vm, const ParsedScriptLine& head, Executor executor,
                                            Body runBody) {
    LoopCounter counter(vm, head, executor);
    const ScopeGuard scope(vm.scopes, ScopeStack::Kind::Function);
    Variable& variable = vm.scopes.bind(head.nameAt(1), ScopeTarget::Function);
    for (int value = 0; counter.next(value);) {
        variable = Variable(value);
        if (const BlockSignal signal = runBody(); signal != BlockSignal::None) return leaveLoop(signal);
    }
    return carryOn(vm);
}

template <typename Body>
[[gnu::noinline]] BlockSignal runGenericFor(EskarnScript& vm, const ParsedScriptLine& head, Executor executor,
                                            Body runBody) {
    RowSource rows(vm, head, executor);
    const ScopeGuard scope(vm.scopes, ScopeStack::Kind::Function);
    for (ek::vector<Variable> row; rows.next(row);) {
        bindLoopVariables(vm, rows.names(), row.data());
        if (const BlockSignal signal = runBody(); signal != BlockSignal::None) return leaveLoop(signal);
    }
    return carryOn(vm);
}

}  // namespace eskarn::script
