// Calling a value: a script function, a native one, or one of the three that the machine performs itself.
#include "rosk/arguments.h"
#include "rosk/containers.h"
#include "rosk/machine/interpreter.h"
#include "rosk/text.h"
#include "runtime/base/stack_guard.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/exception.h"

namespace eskarn::ruby {
namespace {

// The message that `error` raises for these arguments.
ek::string errorMessage(const RubyValue* arguments, size_t count) {
    requireArgumentCount("error", count, 0, 1);
    return count == 0 ? ek::string("error") : arguments[0].toString();
}

// Never returns, which lets the Error case in callNative go without a return. As it is not
// inlined, the message string stays out of callNative's stack frame.
[[noreturn, gnu::noinline]] void raiseError(const RubyValue* arguments, size_t count) {
    fail(errorMessage(arguments, count));
}

// What pcall returns.
RubyValue outcome(bool succeeded, const RubyValue& value) {
    return RubyValue::Array{succeeded, value};
}

// Null is not an error here: it sends attemptCall through callValue, which runs other functions
// and itself reports a missing program or a bad index. The pointer leads into the handle's program
// and is good only while that program lives.
const CompiledFunction* guardedFunction(const RubyFunctionHandle& handle) {
    if (handle.isNative() || !handle.program) return nullptr;
    if (!isIndexOf(handle.functionIndex, handle.program->functions)) return nullptr;
    const CompiledFunction& function = handle.program->functions[handle.functionIndex];
    return function.fastMode == FastMode::Guarded ? &function : nullptr;
}

}  // namespace

ek::string describeArgumentMismatch(const CompiledFunction& function, size_t count) {
    return "function '" + function.name + "' expected " + ek::to_string(function.parameters.size()) +
           " arguments but received " + ek::to_string(count);
}

[[gnu::noinline]] void failArgumentMismatch(const Program& program, const CompiledFunction& function,
                                            size_t count) {
    runtimeError(program, 0, describeArgumentMismatch(function, count));
}

// The program and line passed in are the caller's and serve to report errors; a script function
// runs with the program of its own handle, which may be a different one.
RubyValue RubyVM::Impl::callValue(const ProgramPtr& program, const RubyValue& callee,
                                  const RubyValue* arguments, size_t count, uint32_t line) {
    if (!callee.isFunction()) runtimeError(*program, line, "attempted to call a non-function value");
    const RubyFunctionHandle* handle = callee.functionHandle();
    if (!handle) runtimeError(*program, line, "function handle is empty");
    // callDepth bounds the number of nested calls, and stack_has_room the native stack under them,
    // since a call made by a script comes back through this function recursively.
    if (callDepth >= kMaxCallDepth || !ek::stack_has_room()) runtimeError(*program, line, "stack overflow");

    const auto call = [&] {
        if (handle->isNative()) return callNative(program, *handle, arguments, count, line);
        if (!handle->program) runtimeError(*program, line, "script function program is missing");
        if (!isIndexOf(handle->functionIndex, handle->program->functions)) {
            runtimeError(*program, line, "function index is out of range");
        }
        const CompiledFunction& function = handle->program->functions[handle->functionIndex];
        return function.fastMode == FastMode::None
                   ? executeFunction(handle->program, handle->functionIndex, arguments, count)
                   : executeFastFunction(handle->program, function, arguments, count);
    };
    // An exception passes over the decrement, so callDepth is still raised when it leaves here;
    // callProtected takes its Checkpoint before the try.
    ++callDepth;
    RubyValue result = call();
    --callDepth;
    return result;
}

RubyValue RubyVM::Impl::callNative(const ProgramPtr& program, const RubyFunctionHandle& handle,
                                   const RubyValue* arguments, size_t count, uint32_t line) {
    switch (handle.intrinsic) {
        case Intrinsic::Error: raiseError(arguments, count);
        case Intrinsic::ProtectedCall: return callProtected(program, arguments, count, line);
        case Intrinsic::TableSet:
            requireArgumentCount("table_set", count, 3, 3);
            setElement(arguments[0], arguments[1], arguments[2]);
            return arguments[2];
        default: return callCallback(handle.callback, arguments, count);
    }
}

[[gnu::noinline]] RubyValue RubyVM::Impl::callCallback(const NativeFunction& callback,
                                                       const RubyValue* arguments, size_t count) {
    // The buffer is taken out of spareArguments rather than used in place, since the callback may
    // call into the machine and reach this function again. The copies are cleared before it goes
    // back, so the next call starts with an empty array. If the callback throws, this buffer is
    // not handed back.
    RubyValue::Array copies = ek::move(spareArguments);
    for (size_t i = 0; i < count; ++i) copies.push_back(arguments[i]);
    RubyValue result = callback(*owner, copies);
    copies.clear();
    spareArguments = ek::move(copies);
    return result;
}

[[gnu::noinline]] RubyValue RubyVM::Impl::callProtected(const ProgramPtr& program, const RubyValue* arguments,
                                                        size_t count, uint32_t line) {
    // Stands outside the try, so pcall without arguments raises an error instead of returning
    // false. It also ensures that arguments[0] exists and that count - 1 does not wrap.
    requireArgumentCount("pcall", count, 1, kAnyCount);
    const Checkpoint checkpoint(*this);
    try {
        return attemptCall(program, arguments[0], arguments + 1, count - 1, line);
    } catch (const ek::exception& error) {
        return outcome(false, stringValue(error.what()));
    }
}

// The failures that can be foreseen are answered without the cost of an exception. For a guarded function
// that shows: its message is reported whatever the global `error` holds.
RubyValue RubyVM::Impl::attemptCall(const ProgramPtr& program, const RubyValue& callee,
                                    const RubyValue* arguments, size_t count, uint32_t line) {
    if (!callee.isFunction()) return outcome(false, "pcall expects a function");
    const RubyFunctionHandle* handle = callee.functionHandle();
    if (!handle) return outcome(false, "pcall function handle is empty");
    // pcall(error) gives false and "error" with no throw. With two arguments errorMessage fails
    // its own count check, and callProtected turns that into an outcome.
    if (handle->isNative() && handle->intrinsic == Intrinsic::Error) {
        return outcome(false, stringValue(errorMessage(arguments, count)));
    }

    const CompiledFunction* guarded = guardedFunction(*handle);
    if (!guarded) return outcome(true, callValue(program, callee, arguments, count, line));
    // The count has to be checked before evaluate, which hands on the bare arguments pointer
    // without their number.
    if (count != guarded->parameters.size()) return outcome(false, describeArgumentMismatch(*guarded, count));
    const auto evaluate = [&](int node) {
        return evaluateFastNode(handle->program, *guarded, node, arguments);
    };
    // A truthy guard means failure: its message is the answer, and the result node is left
    // unevaluated.
    if (evaluate(guarded->fastGuardNode).isTruthy()) return outcome(false, guarded->fastGuardMessage);
    return outcome(true, evaluate(guarded->fastResultNode));
}

}  // namespace eskarn::ruby
