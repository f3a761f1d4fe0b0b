// The texts of positioned errors, and the one place that throws.
#include "rosk/errors.h"

#include "rosk/program.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/exception.h"

namespace eskarn::ruby {

ek::string formatError(const ek::string& chunkName, uint32_t line, uint32_t column,
                       const ek::string& message) {
    return chunkName + ":" + ek::to_string(line) + ":" + ek::to_string(column) + ": " + message;
}

void fail(ek::string message) {
    throw ek::runtime_error(ek::move(message));
}

void fail(const char* message) {
    fail(ek::string(message));
}

void runtimeError(const Program& program, uint32_t line, const ek::string& message) {
    fail(program.name + ":" + ek::to_string(line) + ": " + message);
}

void runtimeError(const Program& program, uint32_t line, const char* message) {
    runtimeError(program, line, ek::string(message));
}

void failOutOfMemory(const char* activity) {
    fail(ek::string("out of memory while ") + activity);
}

}  // namespace eskarn::ruby
