// Calls of script functions.
//
// Some have a fast body: one so small that a call evaluates its expressions and runs no statement.
// Such a call pushes no scope and copies no argument. It also leaves the error context alone, so a failure
// inside it is reported for the caller's line.
#pragma once

#include "runtime/ek/scope_exit.h"
#include "script/core/interpreter.h"

namespace eskarn::script {

inline constexpr ek::string_view kBreakOutsideLoop = "break used outside a loop";

class CallDepthGuard {
public:
    explicit CallDepthGuard(EskarnScript& vm) : depth_(vm.callDepth) { ++depth_; }
    CallDepthGuard(const CallDepthGuard&) = delete;
    ~CallDepthGuard() { --depth_; }

private:
    size_t& depth_;
};

// Everything around an ordinary body. `runBody(value)` is an executor's, and returns its signal.
template <typename Body>
[[gnu::always_inline]] inline Variable invokeBody(EskarnScript& vm, const ScriptCallable& callable,
                                                  Arguments arguments, Body runBody) {
    if (callable.isLoadedChunk && !arguments.empty())
        fail("Loaded script chunks do not accept call arguments");
    const CallDepthGuard depth(vm);
    const ErrorContextGuard callersLine(vm);
    const OriginGuard origin(vm, callable);
    const ScopeGuard scope(vm.scopes, ScopeStack::Kind::Function);
    vm.scopes.bindParameters(callable.parameterNames, arguments);
    if (callable.isVariadic) vm.varargStack.push_back(extraArguments(callable, arguments));
    const ek::scope_exit popVarargs([&vm, pushed = callable.isVariadic] {
        if (pushed) vm.varargStack.pop_back();
    });

    Variable result;
    if (runBody(result) == BlockSignal::Break) fail(kBreakOutsideLoop);
    if (vm.shouldAbortForSoftRaisedError()) result = Variable();
    return result;
}

// The executors' halves of such a call.
Variable invokeChunk(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments);
// The same for a caller that hands over its hold on the callee, which must run as a chunk: the one unwinding
// frame of the call then lets it go.
Variable invokeHeldChunk(EskarnScript& vm, Variable callee, Arguments arguments);
Variable invokeWalkedBody(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments);

inline bool runsAsChunk(const Variable& callee) {
    if (!callee.isFunction()) return false;
    const ScriptCallable& callable = callee.asFunction();
    return callable.chunkIndex != ScriptCallable::kNoChunk && !callable.isDecay &&
           callable.fastBodyKind == FastBodyKind::None;
}

// What `select` picks from its arguments, which are an int and at least one more.
Arguments selectedValues(Arguments arguments);

// Recognises the shape of a newly declared function's body.
void prepareFastCallableBody(ScriptCallable& callable);

// Whether `callee` has a fast body that returns one compiled value, which the scalar evaluator may settle.
inline bool hasScalarFastBody(const Variable& callee) {
    if (!callee.isFunction()) return false;
    const ParsedScriptLine* returnLine = callee.asFunction().fastReturnLine;
    return returnLine && returnLine->returnExprs.size() == 1;
}

Variable invokeFastBody(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments,
                        bool& settledAsScalar);

}  // namespace eskarn::script
