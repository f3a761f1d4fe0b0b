// The prompt loop, which is the kernel's only main loop.
#include "kernel/core/shell/shell.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/script.h"

void shell_execute_line(ek::string_view line) {
    line = ek::trimmed(line);
    if (line.empty()) return;

    // A copy, because a statement that reads input reuses the editor's line.
    char full_line[kInputLineSize] = {};
    const bool fits = line.size() < sizeof full_line;
    memcpy(full_line, line.data(), fits ? line.size() : sizeof full_line - 1);
    console_logf("%s%s", kPrompt, full_line);

    // Every form of line takes all of it, since a part could be another edit, path or statement. The editor
    // hands over no more than it holds, so a longer line comes from elsewhere, and is refused as it would be.
    if (!fits) return report_line_too_long(sizeof full_line - 1);

    if (shell_try_buffer_edit(full_line) || shell_try_buffer_command(full_line) ||
        shell_try_program(full_line)) {
        return;
    }
    es_run_immediate_statement(full_line);
}

void shell_prompt_once() {
    read_line();
    shell_execute_line(gInputLine);
    gInputLine[0] = '\0';
    render_ui();
}
