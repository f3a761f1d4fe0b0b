// The shell's nine commands, which list, store, fetch and run the program buffer.
#include "kernel/core/display/console_log.h"
#include "kernel/core/shell/program_buffer.h"
#include "kernel/core/shell/shell.h"
#include "kernel/storage/filesystem.h"

namespace {

constexpr size_t kMaxArguments = 8;

bool remark(const char*) {
    return true;
}

bool list_program(const char*) {
    if (gProgramLines.empty()) console_log("(empty)");
    unsigned number = 0;
    for (const ek::string& line : gProgramLines) console_logf("%u %s", ++number, line.c_str());
    return true;
}

bool new_program(const char*) {
    gProgramLines.clear();
    console_log("OK");
    return true;
}

bool save_program(const char* path) {
    ek::string text;
    if (!program_join_lines(text) || !fs_write_file(path, text.c_str(), text.size())) return false;
    console_logf("SAVED %s", command_basename(path));
    return true;
}

bool load_program(const char* path) {
    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(path, &data, &size)) return false;
    if (es_is_bytecode(data, static_cast<size_t>(size))) {
        console_log("ERROR: use LOADBC for bytecode files");
        return true;
    }
    if (!program_load_text(data, size)) return false;
    console_logf("LOADED %s", command_basename(path));
    return true;
}

bool run_buffer(const char*) {
    run_program();
    return true;
}

bool save_bytecode(const char* path) {
    if (!save_bytecode_file(path, gProgramLines)) return false;
    console_logf("SAVED %s", command_basename(path));
    return true;
}

bool load_bytecode(const char* path) {
    EsBytecodeError error;
    if (load_bytecode_file(path, gProgramLines, error)) {
        console_logf("LOADED %s", command_basename(path));
    } else {
        console_logf("ERROR: %s", error.text);
    }
    return true;
}

bool run_bytecode(const char* path) {
    run_bytecode_path(path);
    return true;
}

struct BufferCommand {
    const char* name;
    bool writes;                    // a command that writes a file takes no argument beyond its path
    const char* default_path;       // null for a command that takes none
    bool (*run)(const char* path);  // false for a failure that it has not explained itself
};

constexpr BufferCommand kBufferCommands[] = {
    {"REM", false, nullptr, remark},
    {"LIST", false, nullptr, list_program},
    {"NEW", false, nullptr, new_program},
    {"SAVE", true, kStartupAutorunPath, save_program},
    {"LOAD", false, kStartupAutorunPath, load_program},
    {"RUN", false, nullptr, run_buffer},
    {"SAVEBC", true, kStartupAutorunBytecodePath, save_bytecode},
    {"LOADBC", false, kStartupAutorunBytecodePath, load_bytecode},
    {"RUNBC", false, kStartupAutorunBytecodePath, run_bytecode},
};

// Takes one argument off the front of the text: up to a comma outside quotes. Empty when none is left.
ek::string_view take_argument(ek::string_view& text) {
    text = text.substr(text.find_first_not_of(" \t,"));
    size_t length = 0;
    for (char quote = 0; length < text.size() && (quote != 0 || text[length] != ','); ++length) {
        const char c = text[length];
        if (c == quote) {
            quote = 0;
        } else if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        }
    }
    const ek::string_view argument = text.substr(0, length);
    text.remove_prefix(length);
    return ek::trimmed(argument);
}

void run_command(const BufferCommand& command, ek::string_view arguments) {
    const ek::string_view first = take_argument(arguments);
    // What is left starts at the comma that ended the first argument, if anything is left.
    const bool cut_at_comma = !arguments.empty();
    for (size_t count = 1; !take_argument(arguments).empty();) {
        if (++count > kMaxArguments) return console_log("ERROR: too many arguments");
    }
    // Arguments after the first mean nothing. A command that only reads may pass over them, but one that
    // writes must not guess which file was meant: "SAVE notes,v2.es" or "SAVE notes," would replace notes.
    if (command.writes && cut_at_comma) {
        return console_logf("ERROR: %s takes one path; put a name with a comma in quotes", command.name);
    }

    ek::string path;
    const bool succeeded = command.default_path == nullptr || first.empty()
                               ? command.run(command.default_path)
                               : decode_string_token(first, path) && command.run(path.c_str());
    if (!succeeded) console_logf("ERROR: %s failed", command.name);
}

}  // namespace

bool shell_try_buffer_command(ek::string_view command) {
    const ek::string_view word = command.substr(0, command.find_first_of(" \t\n\v\f\r,"));
    for (const BufferCommand& known : kBufferCommands) {
        if (!ek::equals_ignoring_case(word, known.name)) continue;
        run_command(known, ek::trimmed(command.substr(word.size())));
        return true;
    }
    return false;
}
