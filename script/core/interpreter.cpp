// The interpreter's globals and contexts.
#include "script/core/interpreter.h"

namespace eskarn::script {

EskarnScript::~EskarnScript() = default;

void EskarnScript::pushVariable(ek::string_view name, Variable value) {
    Symbol* symbol = symbols.intern(name);
    symbol->global.value = ek::move(value);
    symbol->globalDefined = true;
}

void EskarnScript::pushFunction(ek::string_view name, NativeFunction function) {
    pushVariable(name, makeNativeCallable(ek::move(function), name));
}

Variable EskarnScript::pullVariable(ek::string_view name) {
    const Variable* variable = scopes.resolveExistingVariableFastMutable(symbols.intern(name));
    if (!variable) fail("Variable not found: ", name);
    return *variable;
}

ScriptOrigin EskarnScript::currentOrigin() const {
    ScriptOrigin origin;
    if (!scriptDirectoryStack.empty()) origin.scriptDirectory = *scriptDirectoryStack.back();
    if (!sourcePathStack.empty()) origin.sourcePath = *sourcePathStack.back();
    return origin;
}

void ExecutionContext::swap(ExecutionContext& other) noexcept {
    scopes.swap(other.scopes);
    ek::swap(varargStack, other.varargStack);
    ek::swap(scriptDirectoryStack, other.scriptDirectoryStack);
    ek::swap(sourcePathStack, other.sourcePathStack);
    ek::swap(callDepth, other.callDepth);
    ek::swap(protectedCallDepths, other.protectedCallDepths);
    ek::swap(softErrorPending, other.softErrorPending);
    ek::swap(softErrorDepth, other.softErrorDepth);
    ek::swap(softErrorMessage, other.softErrorMessage);
    ek::swap(currentLine, other.currentLine);
    ek::swap(currentTokenText, other.currentTokenText);
}

}  // namespace eskarn::script
