// Calls and closures.
//
// The caller pushes the callee and the arguments. A script function takes the arguments, where they lie, as
// its first slots, while the callee's value below them keeps the function's tree and closure alive.

#include "lua/engine/walker.h"
#include "runtime/ek/scope_exit.h"

namespace eskarn::lua {

[[gnu::always_inline]] inline void LuaVM::Impl::callHandle(Value* callee, unsigned int line, Results wanted) {
    if (!callee->is<LuaFunctionHandle>()) failAttempt(line, "call", *callee);
    const LuaFunctionHandle& handle = callee->as<LuaFunctionHandle>();
    if (handle.kind == LuaFunctionHandle::Kind::Native) {
        callNative(callee, line);
    } else {
        const FunctionExpr& function = *handle.body;
        Value* const arguments = callee + 1;
        stack.popTo(arguments + function.parameters.size());

        // An error skips the line that restores callLine, and so its handler learns in which call it arose.
        const unsigned int outerLine = ek::exchange(callLine, line);
        const Flow flow = executeBlock(function.body, handle.closure.get(), arguments, BlockRole::Plain);
        callLine = outerLine;

        if (flow == Flow::Break) throw BreakSignal{breakLine};
        stack.erase(callee, flow == Flow::Return ? returned : stack.end());
    }
    if (wanted == Results::First) stack.resizeTo(callee + 1);
}

void LuaVM::Impl::evaluateCall(const CallExpr& call, Environment* env, Results wanted) {
    requireRoomToRecurse();
    Value* const callee = stack.end();
    if (call.receiver) {
        evaluateExpression(*call.receiver, env);
        stack.push(*callee);
        indexValue(*callee, call.methodName, call.line);
    } else {
        evaluateExpression(*call.callee, env);
    }
    evaluateExpressionList(call.arguments, env);
    callHandle(callee, call.line, wanted);
}

[[gnu::noinline]] void LuaVM::Impl::callNative(Value* callee, unsigned int line) {
    const MultiValue results = callee->as<LuaFunctionHandle>().native(*owner, stack.from(callee + 1), line);
    stack.popTo(callee);
    for (const Value& result : results.span()) stack.push(result);
}

MultiValue LuaVM::Impl::callValue(const Value& callee, ValueSpan arguments, unsigned int line) {
    requireRoomToRecurse();
    Value* const first = &stack.push(callee);
    for (const Value& argument : arguments) stack.push(argument);
    callHandle(first, line, Results::All);

    MultiValue results;
    results.append(stack.from(first));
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
