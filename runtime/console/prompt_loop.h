// The life of a console program: banner, autorun, prompt loop.
//
// A program describes itself with a ConsoleProgram, wraps its interpreter in a ConsoleSession and calls
// run_console from its entry:
//
//     extern "C" uint32_t eskarnboot_lua_entry() { return ek::run_console<LuaSession>(kEskarnLua); }
#pragma once

#include <stdint.h>

#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/utility.h"

namespace ek {

struct ConsoleProgram {
    const char* name;          // "EskarnLua": in the banner, the version line and the fallback error text
    const char* command;       // "eskarnlua": the prompt, and the label of an error that ends the program
    const char* version;       // "0.2"
    const char* language;      // "Lua", as in "type Lua code at ..."
    const char* extension;     // "lua": the autorun file is index.lua
    const char* file_builtin;  // "dofile", which the banner recommends for running files
};

// What a line or the autorun file came to.
struct RunOutcome {
    enum class Kind { Silent, Value, Error };

    static RunOutcome value(string text) { return {Kind::Value, ek::move(text)}; }
    // An empty text is shown as "<name> execution failed".
    static RunOutcome error(string text) { return {Kind::Error, ek::move(text)}; }

    Kind kind = Kind::Silent;
    string text;
    bool exit_requested = false;  // leaves the prompt loop after this line has been reported
};

// One interpreter, alive from the autorun to the last line. An exception that leaves it ends the program.
class ConsoleSession {
public:
    // Called only when the file can be opened, so every error is worth showing.
    virtual RunOutcome run_autorun(const char* path) = 0;
    // Empty lines and the console's own words (exit, quit, .exit, :help, help()) never get here.
    virtual RunOutcome run_line(string_view line) = 0;

protected:
    ~ConsoleSession() = default;
};

void ek_lua_show_banner(const ConsoleProgram& program);
void ek_lua_show_help(const ConsoleProgram& program);

namespace detail {
void converse(const ConsoleProgram& program, ConsoleSession& session);
uint32_t run_console(const ConsoleProgram& program, void (*run_session)(const ConsoleProgram&));
}  // namespace detail

// Builds a Session after the banner and destroys it before returning the result for the kernel.
template <class Session>
uint32_t run_console(const ConsoleProgram& program) {
    return detail::run_console(program, [](const ConsoleProgram& described) {
        Session session;
        detail::converse(described, session);
    });
}

}  // namespace ek
