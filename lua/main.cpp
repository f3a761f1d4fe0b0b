// The EskarnLua console program: one interpreter behind the shared prompt loop.

#include "lua/lua_vm.h"
#include "runtime/console/prompt_loop.h"
#include "runtime/ek/exception.h"

namespace eskarn::lua {
namespace {

constexpr ek::ConsoleProgram kEskarnLua = {
    .name = "EskarnLua",
    .command = "eskarnlua",
    .version = "0.2",
    .language = "Lua",
    .extension = "lua",
    .file_builtin = "dofile",
};

ek::RunOutcome reportResult(const LuaResult& result) {
    if (!result.success) return ek::RunOutcome::error(result.error);
    ek::RunOutcome outcome;
    try {
        if (!result.value.isNil()) outcome = ek::RunOutcome::value(result.value.toString());
    } catch (const ek::exception& error) {  // a value too large to show is an error of its line
        outcome = ek::RunOutcome::error(error.what());
    }
    outcome.exit_requested = result.exitRequested;
    return outcome;
}

class LuaSession final : public ek::ConsoleSession {
public:
    ek::RunOutcome run_autorun(const char* path) override { return reportResult(vm.runScriptFile(path)); }

    // "=x" is short for "return x".
    ek::RunOutcome run_line(ek::string_view line) override {
        const ek::string source = line[0] == '=' ? ek::string("return ") + line.substr(1) : ek::string(line);
        return reportResult(vm.runScriptString(source, "<stdin>"));
    }

private:
    LuaVM vm;
};

}  // namespace
}  // namespace eskarn::lua

extern "C" uint32_t eskarnboot_lua_entry() {
    return ek::run_console<eskarn::lua::LuaSession>(eskarn::lua::kEskarnLua);
}
