// The throws live here, out of line, so that their temporaries cost the evaluator's hot paths nothing.

#include "lua/values/errors.h"

#include "lua/values/value.h"

namespace eskarn::lua {

int32_t gLuaProtectedDepth = 0;

void failRuntime(unsigned int line, const ek::string& message) {
    if (gLuaProtectedDepth > 0) throw ProtectedRuntimeError{message, line};
    throw RuntimeError(message, line);
}

void failRuntime(unsigned int line, const char* message) {
    failRuntime(line, ek::string(message));
}

void failOutOfMemory(const char* activity) {
    throw ek::runtime_error(ek::string("out of memory while ") + activity);
}

void failAttempt(unsigned int line, const char* action, const Value& value) {
    failRuntime(line, ek::string("attempt to ") + action + " a " + describeValueType(value) + " value");
}

void failStackOverflow() {
    throw ek::runtime_error(kStackOverflow);
}

void failStackOverflow(unsigned int line) {
    failRuntime(line, kStackOverflow);
}

}  // namespace eskarn::lua
