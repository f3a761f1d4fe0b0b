// Raising and catching errors, loading code, and stopping the decay function.
#include "runtime/ek/scope_exit.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

Variable protectedFailure(ek::string_view message) {
    return Variable::makeMulti(Variable(false), stringValue(message));
}

Variable protectedSuccess(const Variable& result) {
    const Arguments returned = result.isNil() ? Arguments() : spreadValues(result);
    ek::vector<Variable> values = listWithRoomFor(1 + returned.size());
    values.emplace_back(true);
    values.insert(values.end(), returned.begin(), returned.end());
    return Variable::makeMulti(ek::move(values));
}

}  // namespace

Variable assertFunction(EskarnScript& vm, Arguments args) {
    require(!args.empty(), "assert requires at least 1 argument");
    if (!isTruthy(args[0])) {
        vm.raiseScriptErrorSoft(args.size() > 1 ? args[1].toString() : "assertion failed!");
        return Variable();
    }
    return args.size() == 1 ? args[0] : Variable::makeMulti(copyOfValues(args));
}

Variable errorFunction(EskarnScript& vm, Arguments args) {
    vm.raiseScriptErrorSoft(args.empty() ? "error" : args[0].toString());
    return Variable();
}

Variable pcallFunction(EskarnScript& vm, Arguments args) {
    require(!args.empty(), "pcall requires a callable value");
    // The callee may overwrite the variables that the arguments came from.
    const ek::vector<Variable> call = copyOfValues(args);

    const size_t depth = vm.callDepth;
    vm.protectedCallDepths.push_back(depth);
    const ek::scope_exit leaveProtection([&vm] { vm.protectedCallDepths.pop_back(); });
    const auto hasSoftError = [&] { return vm.softErrorPending && vm.softErrorDepth == depth; };

    try {
        const Variable result = vm.invokeCallableFast(call[0], asArguments(call).subspan(1));
        if (!hasSoftError()) return protectedSuccess(result);
    } catch (const ek::exception& error) {
        // An exception that follows a soft error is only a consequence of the nil that it left behind.
        if (!hasSoftError()) return protectedFailure(error.what());
    }
    Variable failure = protectedFailure(vm.softErrorMessage);
    vm.clearSoftRaisedError();
    return failure;
}

Variable killFunction(EskarnScript& vm, Arguments args) {
    require(args.empty(), "kill() takes no arguments");
    vm.killCoroutine();
    return Variable();
}

Variable loadScriptChunk(EskarnScript& vm, Arguments args) {
    require(!args.empty() && args[0].isString(), "load(scriptText) requires a script string");
    ScriptOrigin origin;
    if (args.size() > 1 && args[1].isString()) origin.sourcePath = args[1].text();
    try {
        const OriginGuard named(vm, origin);
        return makeLoadedChunk(ek::make_shared<BytecodeProgram>(vm.compileToBytecode(args[0].text())));
    } catch (const ek::exception& error) {
        return Variable::makeMulti(Variable(), Variable(error.what()));
    }
}

Variable loadFileFunction(EskarnScript& vm, Arguments args) {
    return vm.loadScriptFile(args);
}

Variable runFileFunction(EskarnScript& vm, Arguments args) {
    return vm.runScriptFile(args);
}

}  // namespace eskarn::script
