// Calls and closures.
//
// The caller pushes the callee and the arguments. A script function takes the arguments, where they lie, as
// its first slots, while the callee's value below them keeps the function's tree and closure alive.

#include "lua/engine/walker.h"
#include "runtime/ek/scope_exit.h"

namespace eskarn::lua {

[[gnu::always_inline]] inline void LuaVM::Impl::callHandle(size_t callee, unsigned int line, Results wanted) {
    const Value& function = *stack.at(callee);
    if (!function.is<LuaFunctionHandle>()) failAttempt(line, "call", function);
    // The handle outlives any move of the stack: the callee's value, wherever it lies, keeps it.
    const LuaFunctionHandle& handle = function.as<LuaFunctionHandle>();
    if (handle.kind == LuaFunctionHandle::Kind::Native) {
        callNative(callee, line);
    } else {
        const FunctionExpr& body = *handle.body;
        const size_t arguments = callee + 1;
        stack.popTo(arguments + body.parameters.size());

        // An error skips the line that restores callLine, and so its handler learns in which call it arose.
        const unsigned int outerLine = ek::exchange(callLine, line);
        const Flow flow = executeBlock(body.body, handle.closure.get(), arguments, BlockRole::Plain);
        callLine = outerLine;

        if (flow == Flow::Break) throw BreakSignal{breakLine};
        stack.erase(callee, flow == Flow::Return ? returned : stack.size());
    }
    if (wanted == Results::First) stack.resizeTo(callee + 1);
}

void LuaVM::Impl::evaluateCall(const CallExpr& call, Environment* env, Results wanted) {
    requireRoomToCall(call.line);
    const size_t callee = stack.size();
    if (call.receiver) {
        evaluateExpression(*call.receiver, env);
        stack.push(stack.top());
        indexValue(*stack.at(callee), call.methodName, call.line);
    } else {
        evaluateExpression(*call.callee, env);
    }
    evaluateExpressionList(call.arguments, env);
    callHandle(callee, call.line, wanted);
}

// The arguments stay valid while the native runs, unless it calls back into the walker (see builtin.h).
[[gnu::noinline]] void LuaVM::Impl::callNative(size_t callee, unsigned int line) {
    const NativeFunction& native = stack.at(callee)->as<LuaFunctionHandle>().native;
    const MultiValue results = native(*owner, stack.from(callee + 1), line);
    stack.popTo(callee);
    stack.pushCopies({results.span()});
}

MultiValue LuaVM::Impl::callValue(const Value& callee, ValueSpan arguments, unsigned int line) {
    requireRoomToCall(line);
    const size_t first = stack.size();
    stack.pushCopies({ValueSpan(&callee, 1), arguments});
    callHandle(first, line, Results::All);

    MultiValue results = MultiValue::copyOf(stack.from(first));
    stack.popTo(first);
    return results;
}

MultiValue LuaVM::Impl::callProtected(const Value& callee, ValueSpan arguments, unsigned int line) {
    const Checkpoint start = checkpoint();
    ++gLuaProtectedDepth;
    const ek::scope_exit endProtection([] { --gLuaProtectedDepth; });

    Value message;
    try {
        MultiValue results = Value::makeBoolean(true);
        results.append(callValue(callee, arguments, line).span());
        return results;
    } catch (const ProtectedRuntimeError& error) {
        message = Value(error.message);
    } catch (const ek::exception& error) {
        message = Value(error.what());
    }
    restore(start);
    return {Value::makeBoolean(false), message};
}

void LuaVM::Impl::pushScriptFunction(const char* name, const FunctionExpr& function, Environment* env) {
    SharedEnvironment* const closure = requireSharedEnvironment(env);
    if (closure->isLoopBody)
        throw ek::runtime_error("attempted to capture a non-owning EskarnLua environment");

    const auto handle = ek::make_shared<LuaFunctionHandle>();
    handle->kind = LuaFunctionHandle::Kind::Script;
    handle->name = name;
    handle->body = function.self.lock();
    handle->globalSlotCount = globalValues.size();
    handle->closure = Ref(closure);
    stack.push(makeFunctionValue(handle));
}

}  // namespace eskarn::lua
