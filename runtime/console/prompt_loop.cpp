// The prompt loop that the three language programs share. No script error ends it.
#include "runtime/console/prompt_loop.h"

#include "runtime/base/console.h"
#include "runtime/base/file.h"
#include "runtime/ek/exception.h"

namespace ek {
namespace {

constexpr uint32_t kProgramResult = 1;
constexpr uint32_t kLineCapacity = 4096;

void write_text(string_view text) {
    ek_lua_write(text.data(), text.size());
}

template <class... Texts>
void write_line(const Texts&... texts) {
    (write_text(texts), ...);
    ek_lua_writeline();
}

void report(const ConsoleProgram& program, const RunOutcome& outcome) {
    if (outcome.kind == RunOutcome::Kind::Error && outcome.text.empty()) {
        write_line(program.name, " execution failed");
    } else if (outcome.kind != RunOutcome::Kind::Silent) {
        write_line(outcome.text);
    }
}

bool can_open(const char* path) {
    EKFSFile* file = ekfs_fopen(path, "rb");
    if (file == nullptr) return false;
    ekfs_fclose(file);
    return true;
}

void autorun(const ConsoleProgram& program, ConsoleSession& session) {
    const string path = string("index.") + program.extension;
    if (!can_open(path.c_str())) return;

    const RunOutcome outcome = session.run_autorun(path.c_str());
    if (outcome.kind == RunOutcome::Kind::Error) {
        write_text("autorun failed: ");
    } else {
        write_line("autorun: ", path);
    }
    report(program, outcome);
}

void prompt_loop(const ConsoleProgram& program, ConsoleSession& session) {
    const string prompt = string(program.command) + "> ";
    char buffer[kLineCapacity];
    while (ek_lua_readline(buffer, kLineCapacity, prompt.c_str(), /*cancel=*/true)) {
        const string_view line = buffer;
        if (line == "exit" || line == "quit" || line == ".exit") return;
        if (line == ":help" || line == "help()") {
            ek_lua_show_help(program);
        } else if (!line.empty()) {
            const RunOutcome outcome = session.run_line(line);
            report(program, outcome);
            if (outcome.exit_requested) return;
        }
    }
}

}  // namespace

void ek_lua_show_banner(const ConsoleProgram& program) {
    write_line(program.name, " Desktop For EskarnBoot");
    write_line("type ", program.language, " code at the EskarnBoot prompt and press Enter");
    write_line("type exit or press Esc on an empty prompt to leave");
    write_line("autoruns index.", program.extension, " if it is present");
    write_line("use ", program.file_builtin, "(\"name.", program.extension, "\") to run files from disk");
    write_line();
}

void ek_lua_show_help(const ConsoleProgram& program) {
    write_line("Embedded Version:: ", program.name, " ", program.version);
    write_line();
}

void detail::converse(const ConsoleProgram& program, ConsoleSession& session) {
    autorun(program, session);
    prompt_loop(program, session);
}

uint32_t detail::run_console(const ConsoleProgram& program, void (*run_session)(const ConsoleProgram&)) {
    ek_lua_show_banner(program);
    ek_lua_show_help(program);
    try {
        run_session(program);
    } catch (const exception& error) {
        write_line(program.command, ": ", error.what());
    } catch (...) {
        write_line(program.command, ": unknown failure");
    }
    ek_lua_flush_output();
    return kProgramResult;
}

}  // namespace ek
