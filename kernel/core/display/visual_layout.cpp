// Wrapping the log and the prompt into display lines.
#include "kernel/core/display/visual_layout.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/splash.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace {

constexpr size_t kPromptLineSize = 544;

VisualLayout gVisualLayout;

size_t wrapped_line_count(size_t length, size_t width) {
    return length <= width ? 1 : (length + width - 1) / width;
}

void append_wrapped(VisualLayout* layout, const char* text, size_t length, size_t width) {
    size_t start = 0;
    do {
        visual_layout_append_line_n(layout, text + start, ek::min(width, length - start), false);
        start += width;
    } while (start < length);
}

}  // namespace

void visual_layout_append_line_n(VisualLayout* layout, const char* text, size_t length, bool centred) {
    if (layout->count == layout->capacity) {
        --layout->count;
        memmove(layout->lines, layout->lines + 1, layout->count * sizeof(VisualLine));
    }
    layout->lines[layout->count++] = {text, static_cast<uint16_t>(length), centred};
}

void visual_layout_append_line(VisualLayout* layout, const char* text, bool centred) {
    visual_layout_append_line_n(layout, text, strlen(text), centred);
}

const char* current_prompt_line() {
    static char line[kPromptLineSize];
    snprintf(line, sizeof line, "%s%s", gPromptOverride ? gPromptOverride : kPrompt, gInputLine);
    return line;
}

const VisualLayout& build_visual_layout(uint32_t wrap_width, uint32_t rows) {
    const size_t width = ek::max(wrap_width, 1u);
    VisualLayout& layout = gVisualLayout;
    layout.capacity = ek::min<size_t>(ek::max(rows, 1u), kVisualLayoutMaxLines);
    layout.count = 0;

    const char* prompt = current_prompt_line();
    const size_t prompt_length = strlen(prompt);

    // Walk back through the log until the screen is full.
    size_t lines_needed = prompt_length / width + 1;
    size_t first = gLogCount;
    while (first > 0 && lines_needed < layout.capacity) {
        lines_needed += wrapped_line_count(console_log_line(--first).length, width);
    }

    if (gSplashVisible && lines_needed < layout.capacity) splash_append_lines(&layout);
    for (size_t index = first; index < gLogCount; ++index) {
        const ConsoleLogLine& line = console_log_line(index);
        append_wrapped(&layout, line.text, line.length, width);
    }
    append_wrapped(&layout, prompt, prompt_length, width);

    // A prompt that fills its last line leaves the cursor at the start of a new one.
    layout.cursor_column = prompt_length % width;
    if (prompt_length > 0 && layout.cursor_column == 0) visual_layout_append_line(&layout, "", false);
    layout.cursor_row = layout.count - 1;
    return layout;
}
