// The EskarnScript program: one interpreter behind the shared prompt loop.
#include "runtime/console/prompt_loop.h"
#include "script/core/interpreter.h"

namespace eskarn::script {
namespace {

constexpr ek::ConsoleProgram kEskarnScript = {
    .name = "EskarnScript",
    .command = "eskarnscript",
    .version = "0.4",
    .language = "EskarnScript",
    .extension = "es",
    .file_builtin = "runFile",
};

// Both methods use the same vm_, so what the autorun script or one line leaves in the interpreter
// is there for the next line. Script errors come back as outcomes, not as exceptions.
class Session final : public ek::ConsoleSession {
public:
    ek::RunOutcome run_autorun(const char* path) override {
        try {
            const Variable result = vm_.runScriptFilePath(path);
            // A nil result gives an empty outcome, so only a script that returns something has a
            // value to report.
            return result.isNil() ? ek::RunOutcome() : ek::RunOutcome::value(result.toString());
        } catch (const ek::exception& error) {
            return ek::RunOutcome::error(error.what());
        }
    }

    // The value of a line is never shown.
    ek::RunOutcome run_line(ek::string_view line) override {
        try {
            vm_.runScript(line);
            return {};
        } catch (const ek::exception& error) {
            return ek::RunOutcome::error(error.what());
        } catch (...) {
            // What is not an ek::exception has no message to read here, so the error text stays
            // empty.
            return ek::RunOutcome::error("");
        }
    }

private:
    EskarnScript vm_;
};

}  // namespace

extern "C" uint32_t eskarnboot_eskarnscript_entry() {
    return ek::run_console<Session>(kEskarnScript);
}

}  // namespace eskarn::script
