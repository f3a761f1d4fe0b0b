// The shell's screen as a list of display lines: splash, wrapped log lines, wrapped prompt.
//
// The lines point into the log and the prompt text, so a layout is good only until either changes. When there
// are more lines than room, the oldest give way; the prompt is always among those that stay.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr size_t kVisualLayoutMaxLines = 512;

struct VisualLine {
    const char* text;
    uint16_t length;
    bool centred;
};

struct VisualLayout {
    VisualLine lines[kVisualLayoutMaxLines];
    size_t capacity;
    size_t count;
    size_t cursor_row;
    uint32_t cursor_column;
};

void visual_layout_append_line_n(VisualLayout* layout, const char* text, size_t length, bool centred);
void visual_layout_append_line(VisualLayout* layout, const char* text, bool centred);

// Lays out the lines that a screen of this size shows, and looks at no others.
const VisualLayout& build_visual_layout(uint32_t wrap_width, uint32_t rows);

// The current prompt followed by the line being typed; valid until the next call.
const char* current_prompt_line();
