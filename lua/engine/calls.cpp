// Calls and closures.
//
// The caller pushes the callee and the arguments. A script function takes the arguments, where they lie, as
// its first slots, while the callee's value below them keeps the function's tree and closure alive.

#include "lua/engine/interpreter.h"
#include "runtime/ek/scope_exit.h"

namespace eskarn::lua {

void LuaVM::Impl::evaluateCall(const CallExpr& call, Environment* env) {
    Value* const callee = stack.end();
    if (call.receiver) {
        evaluateExpression(*call.receiver, env);
        stack.push(*callee);
        indexValue(*callee, call.methodName, call.line);
    } else {
        evaluateExpression(*call.callee, env);
    }
    evaluateExpressionList(call.arguments, env);
    callHandle(callee, call.line);
}

void LuaVM::Impl::callHandle(Value* callee, unsigned int line) {
    if (!callee->is<LuaFunctionHandle>()) failAttempt(line, "call", *callee);
    const LuaFunctionHandle& handle = callee->as<LuaFunctionHandle>();
    if (handle.kind == LuaFunctionHandle::Kind::Native) return callNative(callee, line);

    const FunctionExpr& function = *handle.body;
    Value* const arguments = callee + 1;
    stack.resize(arguments, function.parameters.size());

    // An error skips the line that restores callLine, and so the handler learns in which call it arose.
    const unsigned int outerLine = ek::exchange(callLine, line);
    const Flow flow = executeBlock(function.body, handle.closure.get(), arguments, BlockRole::Plain);
    callLine = outerLine;

    if (flow == Flow::Break) throw BreakSignal{breakLine};
    stack.keepTop(callee, flow == Flow::Return ? returnCount : 0);
}

[[gnu::noinline]] void LuaVM::Impl::callNative(Value* callee, unsigned int line) {
    const ValueSpan arguments(callee + 1, stack.end() - (callee + 1));
    const MultiValue results = callee->as<LuaFunctionHandle>().native(*owner, arguments, line);
    stack.popTo(callee);
    for (const Value& result : results.span()) stack.push(result);
}

MultiValue LuaVM::Impl::callValue(const Value& callee, ValueSpan arguments, unsigned int line) {
    Value* const first = &stack.push(callee);
    for (const Value& argument : arguments) stack.push(argument);
    callHandle(first, line);

    MultiValue results;
    results.append(ValueSpan(first, stack.end() - first));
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
    handle->closure = Ref(closure);
    stack.push(makeFunctionValue(handle));
}

}  // namespace eskarn::lua
