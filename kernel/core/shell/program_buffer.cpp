// The program buffer and the three ways of editing it: "> text" appends a line, "3> text" overwrites
// line 3 and "i3> text" inserts before it.
#include "kernel/core/shell/program_buffer.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/shell/shell.h"
#include "runtime/base/ctype.h"

constinit EsLines gProgramLines;

namespace {

void insert_line(uint64_t number, ek::string_view text) {
    if (number > gProgramLines.size() + 1) return console_log("ERROR: insert line out of range");
    ek::string line;
    if (!line.try_append(text) || !gProgramLines.try_grow(gProgramLines.size() + 1)) {
        return console_log("ERROR: script buffer full");
    }
    gProgramLines.insert(gProgramLines.begin() + (number - 1), ek::move(line));
}

void overwrite_line(uint64_t number, ek::string_view text) {
    if (number > gProgramLines.size()) return console_log("ERROR: overwrite line out of range");
    ek::string line;
    if (!line.try_append(text)) return console_log("ERROR: overwrite failed");
    gProgramLines[static_cast<size_t>(number - 1)] = ek::move(line);
}

// Takes the digits off the front of the text. False when they overflow.
bool take_line_number(ek::string_view& text, uint64_t& number) {
    for (number = 0; !text.empty() && isdigit(text.front()); text.remove_prefix(1)) {
        const uint64_t digit = text.front() - '0';
        if (number > (UINT64_MAX - digit) / 10) return false;
        number = number * 10 + digit;
    }
    return true;
}

// One blank after the mark is spacing; any more are indentation.
ek::string_view text_after_mark(ek::string_view edit) {
    return edit.substr(edit.size() > 1 && isspace(edit[1]) ? 2 : 1);
}

}  // namespace

bool shell_try_buffer_edit(ek::string_view command) {
    if (command.starts_with('>')) {
        insert_line(gProgramLines.size() + 1, text_after_mark(command));
        return true;
    }

    const bool inserting = command.starts_with('i') || command.starts_with('I');
    if (inserting) command.remove_prefix(1);
    if (command.empty() || !isdigit(command.front())) return false;

    uint64_t number;
    if (!take_line_number(command, number)) {
        console_log("ERROR: buffer line number out of range");
    } else if (!command.starts_with('>')) {
        return false;
    } else if (number == 0) {
        console_log("ERROR: buffer line numbers start at 1");
    } else if (inserting) {
        insert_line(number, text_after_mark(command));
    } else {
        overwrite_line(number, text_after_mark(command));
    }
    return true;
}

bool program_load_text(const uint8_t* text, uint64_t size) {
    return program_load_text_lines({reinterpret_cast<const char*>(text), static_cast<size_t>(size)},
                                   gProgramLines);
}

bool program_join_lines(ek::string& text) {
    ek::string_view separator = "";
    for (const ek::string& line : gProgramLines) {
        if (!text.try_append(separator) || !text.try_append(line)) return false;
        separator = "\n";
    }
    return true;
}

bool run_program() {
    return run_program_lines(gProgramLines);
}
