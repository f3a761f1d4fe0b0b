// The EskarnRosk program: one interpreter behind the shared prompt loop, and two builtins that run files.
#include "rosk/text.h"
#include "rosk/vm.h"
#include "runtime/console/prompt_loop.h"
#include "runtime/ek/exception.h"

namespace eskarn::ruby {
namespace {

constexpr ek::ConsoleProgram kEskarnRosk = {
    .name = "EskarnRosk",
    .command = "eskarnrosk",
    .version = "0.1",
    .language = "Ruby",
    .extension = "rb",
    .file_builtin = "dofile",
};

// Both run the file at once, with the caller's globals, and give its value.
void bindEskarnBootHelpers(RubyVM& vm) {
    for (const char* name : {"dofile", "loadfile"}) {
        vm.bindFunction(name, [name](RubyVM& caller, const ek::vector<RubyValue>& args) {
            if (args.size() != 1) fail(ek::string(name) + " expects one path");
            RubyResult result = caller.runScriptFile(plainString(args[0].asString()));
            if (!result.success) fail(ek::move(result.error));
            return result.value;
        });
    }
}

// What the console shows of a run: its error, or its value unless that is nil.
ek::RunOutcome reportResult(RubyResult result) {
    if (!result.success) return ek::RunOutcome::error(ek::move(result.error));
    if (result.value.isNil()) return {};
    try {
        return ek::RunOutcome::value(result.value.toString());
    } catch (const ek::exception& error) {
        return ek::RunOutcome::error(error.what());
    }
}

class Session final : public ek::ConsoleSession {
public:
    Session() { bindEskarnBootHelpers(vm); }

    ek::RunOutcome run_autorun(const char* path) override { return reportResult(vm.runScriptFile(path)); }
    ek::RunOutcome run_line(ek::string_view line) override {
        return reportResult(vm.runScriptString(line, "<stdin>"));
    }

private:
    RubyVM vm;
};

}  // namespace
}  // namespace eskarn::ruby

extern "C" uint32_t eskarnboot_rosk_entry() {
    return ek::run_console<eskarn::ruby::Session>(eskarn::ruby::kEskarnRosk);
}
