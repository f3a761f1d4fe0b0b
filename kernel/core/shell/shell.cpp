// The prompt loop, which is the kernel's only main loop.
#include "kernel/core/shell/shell.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/script.h"

namespace {

// A buffer edit or a statement sees no more of a line. A buffer command sees all of it, since its path ends
// the line, and a path cut short could name another file.
constexpr size_t kCommandLimit = 319;

}  // namespace

void shell_execute_line(ek::string_view line) {
    line = ek::trimmed(line);
    if (line.empty()) return;

    // A copy, because a statement that reads input reuses the editor's line.
    char full_line[kInputLineSize] = {};
    line = line.substr(0, kInputLineSize - 1);
    memcpy(full_line, line.data(), line.size());
    console_logf("%s%s", kPrompt, full_line);

    const ek::string_view command = ek::string_view(full_line).substr(0, kCommandLimit);
    if (shell_try_buffer_edit(command) || shell_try_buffer_command(full_line) ||
        shell_try_program(full_line)) {
        return;
    }
    es_run_immediate_statement(command);
}

void shell_prompt_once() {
    read_line();
    shell_execute_line(gInputLine);
    gInputLine[0] = '\0';
    render_ui();
}
