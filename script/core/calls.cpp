// The call convention. Every call leaves the scopes, the stacks and the error context as it found them,
// however it ends.
#include "script/core/calls.h"

#include "runtime/ek/scope_exit.h"
#include "script/core/fast_evaluator.h"
#include "script/core/line_evaluation.h"

namespace eskarn::script {
namespace {

// Sends a call to whichever way of running suits its callee: a native, a chunk, a coroutine, a
// fast body or a walked body. Fast bodies are recognised beforehand from the shape of the parsed
// lines, and a call then evaluates just the guard and the return. After a native or fast call, a
// soft error that calls for an abort replaces the result with nil, so that no half-made value
// reaches the caller.
[[gnu::noinline]] Variable invokeNative(EskarnScript& vm, const ScriptCallable& callable,
                                        Arguments arguments) {
    const CallDepthGuard depth(vm);
    Variable result = callable.nativeFunction(arguments);
    if (vm.shouldAbortForSoftRaisedError()) result = Variable();
    return result;
}

// The message of `error('text')`; null for any other line.
const Variable* literalErrorMessage(const ParsedScriptLine& line) {
    // The text must be a constant, since it is stored with the function before any call has
    // supplied arguments.
    const bool matches = line.tokens.size() == 4 && line.tokenAt(0) == "error" &&
                         line.isPunctuation(1, '(') && line.analyses[2].constant.isString() &&
                         line.isPunctuation(3, ')');
    return matches ? &line.analyses[2].constant : nullptr;
}

}  // namespace

Variable EskarnScript::invokeCallableFast(const Variable& callee, Arguments arguments) {
    if (!callee.isFunction())
        fail("Attempted to call a non-function value of type ", typeName(callee.type()));
    checkStackRoom();
    const ScriptCallable& callable = callee.asFunction();
    if (callable.isNative) return invokeNative(*this, callable, arguments);
    // runsAsChunk is false for decay functions and fast bodies, so the two tests below still see
    // them even when the function has a chunk.
    if (runsAsChunk(callee)) return invokeChunk(*this, callable, arguments);
    if (callable.isDecay) {
        startCoroutine(callee, arguments);
        return {};
    }
    if (callable.fastBodyKind == FastBodyKind::None) return invokeWalkedBody(*this, callable, arguments);
    bool settledAsScalar = false;
    return invokeFastBody(*this, callable, arguments, settledAsScalar);
}

Variable invokeFastBody(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments,
                        bool& settledAsScalar) {
    const CallDepthGuard depth(vm);
    const OriginGuard origin(vm, callable);
    vm.scopes.enterFastCall(callable.parameterNames, arguments);
    const ek::string* callersToken = vm.currentTokenText;
    bool completed = false;
    // Declared last, so it runs before the origin and the depth are put back, also when an
    // expression throws. Only a completed call returns to the caller's token; after a throw, the
    // token reached is what the error should quote.
    const ek::scope_exit leave([&] {
        vm.scopes.leaveFastCall(callable.parameterNames);
        if (completed) {
            vm.currentTokenText = callersToken;
        } else if (vm.currentTokenText != callersToken) {
            // The exception may outlive the text that the token points to, so the vm takes its own
            // copy.
            vm.keepCurrentToken();
        }
    });

    if (callable.fastGuardLine && evaluateLineCondition(vm, *callable.fastGuardLine, "if")) {
        vm.raiseScriptErrorSoft(callable.fastGuardMessage);
    }
    // Under `pcall` the guard's error does not throw, so the return values have to be skipped
    // explicitly.
    Variable result = vm.shouldAbortForSoftRaisedError()
                          ? Variable()
                          : evaluateReturnValues(vm, *callable.fastReturnLine, settledAsScalar);
    if (vm.shouldAbortForSoftRaisedError()) result = Variable();
    completed = true;
    return result;
}

Arguments selectedValues(Arguments arguments) {
    if (arguments[0].asInt() < 1) fail("select index must be >= 1");
    const bool givenAsOneList = arguments.size() == 2 && (arguments[1].isArray() || arguments[1].isMulti());
    const Arguments values = givenAsOneList ? asArguments(arguments[1].asArray()) : arguments.subspan(1);
    // The index counts from 1: for select(2, a, b, c) the values are a, b, c and the span starts
    // at offset 1, giving b and c.
    return values.subspan(static_cast<size_t>(arguments[0].asInt() - 1));
}

void prepareFastCallableBody(ScriptCallable& callable) {
    // A fast call has no list of extra arguments, and a decay function's body always runs in turns.
    if (callable.isVariadic || callable.isDecay) return;

    constexpr size_t kGuardedLength = 4;
    const ParsedScriptLine* body[kGuardedLength] = {};
    size_t length = 0;
    for (size_t index = callable.bodyStartLine; index < callable.bodyEndLine; ++index) {
        const ParsedScriptLine& line = callable.program->lines[index];
        if (line.kind == ScriptLineKind::Empty) continue;
        // A fifth line that is not empty rules the function out, so `body` cannot overflow.
        if (length == kGuardedLength) return;
        body[length++] = &line;
    }
    if (length == 0 || body[length - 1]->kind != ScriptLineKind::Return) return;

    if (length > 1) {
        if (length != kGuardedLength || body[0]->kind != ScriptLineKind::If ||
            body[2]->kind != ScriptLineKind::End)
            return;
        const Variable* message = literalErrorMessage(*body[1]);
        if (!message) return;
        // The callable shares ownership of the program, which keeps the lines pointed to here
        // alive.
        callable.fastGuardLine = body[0];
        callable.fastGuardMessage = ek::string(message->text());
    }
    callable.fastBodyKind = length == 1 ? FastBodyKind::ReturnOnly : FastBodyKind::GuardedReturn;
    callable.fastReturnLine = body[length - 1];
}

Variable makeNativeCallable(NativeFunction function, ek::string_view name, BuiltinId id) {
    Variable native = Variable::makeFunction();
    ScriptCallable& callable = native.asFunction();
    callable.nativeFunction = ek::move(function);
    callable.name = ek::string(name);
    callable.builtinId = id != BuiltinId::None ? id : builtinIdFromName(name);
    return native;
}

Variable makeLoadedChunk(ek::shared_ptr<BytecodeProgram> program) {
    Variable chunk = Variable::makeFunction();
    ScriptCallable& callable = chunk.asFunction();
    callable.isNative = false;
    callable.isLoadedChunk = true;
    // Has to read the program before the next line moves the pointer away.
    callable.setOrigin(*program);
    callable.program = ek::move(program);
    callable.chunkIndex = 0;
    return chunk;
}

}  // namespace eskarn::script
