// How scripts fail.
//
// Operations throw a bare message. The innermost running block turns it, once, into the five-line script
// error that quotes the statement. `error` and `assert` under `pcall` throw nothing: they leave a soft error
// pending, and everything above the protected call winds down by returning nil.
#pragma once

#include "runtime/base/stack_guard.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"

namespace eskarn::script {

// A soft error raised outside every protected call.
class RaisedScriptError : public ek::exception {
public:
    explicit RaisedScriptError(ek::string message) : message_(ek::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    ek::string message_;
};

// Ends the running turn of a decay function. It is no ek::exception, so that `pcall` cannot stop it.
struct CoroutineTerminated {};

// Throws ek::runtime_error with the message followed by the detail.
[[noreturn]] void fail(ek::string_view message, ek::string_view detail = {});

// A prepared statement takes a hundred times the room of its text, so a source that fits may not compile.
inline constexpr ek::string_view kNoRoomToCompile = "out of memory while compiling";

// A list of values, such as an array literal or the arguments of a call, can be as long as a script likes.
inline constexpr const char* kNoRoomForArray = "out of memory while building an array";

// Asked by every recursion whose depth a script controls.
inline void checkStackRoom() {
    if (!ek::stack_has_room()) fail("Stack overflow");
}

struct ErrorLocation {
    ek::string_view sourcePath;
    size_t lineNumber = 0;  // from 0
    ek::string_view lineText;
};

[[noreturn]] void throwScriptError(ek::string_view message, ek::string_view nearText,
                                   const ErrorLocation& where);
bool isFormattedScriptError(const ek::exception& error);

}  // namespace eskarn::script
