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

constexpr char kChunkName[] = "<stdin>";
constexpr ek::string_view kShowValues = "return ";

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

    // "=x" is short for "return x". A syntax error still gives its column in the line as typed.
    ek::RunOutcome run_line(ek::string_view line) override {
        if (line[0] != '=') return reportResult(vm.runScriptString(ek::string(line), kChunkName));
        const ek::string source = ek::string(kShowValues) + line.substr(1);
        const auto addedColumns = static_cast<uint32_t>(kShowValues.size() - 1);  // in place of the '='
        return reportResult(vm.runScriptString(source, kChunkName, addedColumns));
    }

private:
    LuaVM vm;
};

}  // namespace
}  // namespace eskarn::lua

extern "C" uint32_t eskarnboot_lua_entry() {
    return ek::run_console<eskarn::lua::LuaSession>(eskarn::lua::kEskarnLua);
}
