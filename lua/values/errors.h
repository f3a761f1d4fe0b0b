// Everything that the engine throws.
//
// Besides these, any plain ek::exception is a script error without a line of its own. It is reported at the
// line of the innermost script call in progress, or with no position when there is none.
#pragma once

#include <stdint.h>

#include "runtime/base/stack_guard.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/string.h"

namespace eskarn::lua {

struct RuntimeError : ek::runtime_error {
    RuntimeError(const ek::string& message, unsigned int line) : ek::runtime_error(message), line(line) {}
    unsigned int line;
};

// What failRuntime throws while a pcall is in progress.
struct ProtectedRuntimeError {
    ek::string message;
    unsigned int line;
};

// Thrown by os.exit. Like BreakSignal it is no ek::exception, so pcall lets it pass.
struct ExitSignal {
    int32_t code;
};

// A break on its way out of a function, towards a loop of one of the callers.
struct BreakSignal {
    unsigned int line;
};

// The number of pcall calls in progress.
extern int32_t gLuaProtectedDepth;

[[noreturn]] void failRuntime(unsigned int line, const ek::string& message);
[[noreturn]] void failRuntime(unsigned int line, const char* message);

// Running out of memory for something whose size a script or a file decides, such as a string: an ordinary
// error without a line of its own, "out of memory while ACTIVITY". The small allocations of fixed size halt
// the machine when they fail.
[[noreturn]] void failOutOfMemory(const char* activity);
inline constexpr char kBuildingString[] = "building a string";
inline constexpr char kSortingTable[] = "sorting a table";
inline constexpr char kGrowingTable[] = "growing a table";
inline constexpr char kCompiling[] = "compiling";
inline constexpr char kCollectingValues[] = "collecting values";

class Value;

// Fails with "attempt to <action> a <type> value".
[[noreturn]] void failAttempt(unsigned int line, const char* action, const Value& value);

// Running out of the machine's stack. A call that would do so fails at its own line; anything else at the
// line of the innermost call in progress.
inline constexpr char kStackOverflow[] = "stack overflow";
[[noreturn]] void failStackOverflow();
[[noreturn]] void failStackOverflow(unsigned int line);

// What every recursion that a script controls asks before it goes deeper.
inline void requireRoomToRecurse() {
    if (!ek::stack_has_room()) failStackOverflow();
}
inline void requireRoomToCall(unsigned int line) {
    if (!ek::stack_has_room()) failStackOverflow(line);
}

}  // namespace eskarn::lua
