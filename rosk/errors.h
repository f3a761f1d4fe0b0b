// How the engine raises its errors. All of them are an ek::runtime_error; only the prefix differs.
#pragma once

#include <stdint.h>

#include "runtime/ek/string.h"

namespace eskarn::ruby {

struct Program;

// "chunk:line:column: message", the form of every lexical and compile error.
ek::string formatError(const ek::string& chunkName, uint32_t line, uint32_t column,
                       const ek::string& message);

// Throws the message as it stands.
[[noreturn]] void fail(ek::string message);

// Throws "chunk:line: message".
[[noreturn]] void runtimeError(const Program& program, uint32_t line, const ek::string& message);

// A caller that passes a literal has no temporary to clean up, and so registers no exception frame.
[[noreturn]] void fail(const char* message);
[[noreturn]] void runtimeError(const Program& program, uint32_t line, const char* message);

// Throws "out of memory while ACTIVITY". For the allocations whose size a script decides; the small ones of
// fixed size halt the machine when they fail.
[[noreturn]] void failOutOfMemory(const char* activity);

}  // namespace eskarn::ruby
