// The program console's grid, its cursor movement, and its drawing in either display mode.
#include "kernel/core/display/program_console.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/keys.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/surface_text.h"
#include "kernel/core/display/text_grid.h"
#include "kernel/core/platform/platform.h"
#include "kernel/core/platform/text_screen.h"
#include "runtime/base/memory.h"

// Holds a program's screen as a grid of characters and redraws it after each program call that
// changes it. ek_kernel_program_clear must come first: it sizes and blanks the grid and sets
// `active`, which app_console_putc_raw and app_console_render both check. Writing edits only the
// cells and the cursor; app_console_render then picks the surface or the text screen.
// ek_kernel_program_end clears the flag but keeps the cells for the next use.
AppConsole gAppConsole;

namespace {

void blank_row(uint32_t row) {
    char* line = app_console_line(row);
    memset(line, ' ', gAppConsole.columns);
    line[gAppConsole.columns] = '\0';
}

bool resize_cells(uint32_t columns, uint32_t rows) {
    AppConsole& console = gAppConsole;
    if (console.cells && console.columns == columns && console.rows == rows) return true;
    // The product is computed in 64 bits so that it cannot wrap before the limit check. The extra
    // column is the NUL of each row: 80 by 25 takes 25 * 81 = 2025 bytes.
    const uint64_t size = rows * (uint64_t{columns} + 1);
    char* cells = size <= UINT32_MAX ? static_cast<char*>(malloc(size)) : nullptr;
    // The old grid is freed only once the new one exists, so after a failure the cells still match
    // the stored size. New cells hold no text yet; the caller must blank them.
    if (!cells) return false;
    free(console.cells);
    console.cells = cells;
    console.columns = columns;
    console.rows = rows;
    return true;
}

void app_console_newline() {
    AppConsole& console = gAppConsole;
    console.cursor_column = 0;
    if (console.cursor_row + 1 < console.rows) {
        ++console.cursor_row;
        return;
    }
    const size_t row_size = console.columns + 1;
    // On the last row the cursor stays and the text moves up, NULs included. With 25 rows of 80
    // columns, 24 * 81 = 1944 bytes move; memmove is needed because the ranges overlap.
    memmove(console.cells, console.cells + row_size, (console.rows - 1) * row_size);
    blank_row(console.rows - 1);
}

void app_console_putc_raw(char character) {
    AppConsole& console = gAppConsole;
    char* line = app_console_line(console.cursor_row);
    if (!console.active || !line) return;
    if (character == '\b') {
        // Backspace wipes the cell it steps onto, and stops at column 0 without going back to the
        // row above.
        if (console.cursor_column > 0) line[--console.cursor_column] = ' ';
    } else if (character == '\n') {
        app_console_newline();
    } else if (character == '\r') {
        console.cursor_column = 0;
    } else if (static_cast<uint8_t>(character) >= ' ') {
        line[console.cursor_column++] = character;
        // Wrapping at once keeps cursor_column below `columns`, so the next character cannot
        // overwrite the NUL. An LF right after a full row therefore leaves an empty row.
        if (console.cursor_column == console.columns) app_console_newline();
    }
}

// The grid has the text screen's size; of one that is larger than the surface, the top left part shows.
void render_on_surface(const AppConsole& console) {
    const int32_t left = centring_offset(kSurfaceWidth, console.columns * kCellWidth);
    const int32_t top = centring_offset(kSurfaceHeight, console.rows * kCellHeight);
    Page page = {.style = {nullptr, console.background, console.foreground, top}};
    for (uint32_t row = 0; row < console.rows && row < kPageRows; ++row) {
        page.rows[row].set_text(left, app_console_line(row), console.columns);
        if (row == console.cursor_row) page.rows[row].cursor_x = left + console.cursor_column * kCellWidth;
    }
    present_page(page);
}

void render_on_text_screen(const AppConsole& console) {
    if (!textmode_prepare_grids(textmode_columns(), textmode_rows())) return;
    textmode_grid_clear(&gTextModeDesiredGrid);
    for (uint32_t row = 0; row < console.rows; ++row) {
        textmode_grid_write_n(row, 0, app_console_line(row), console.columns);
    }
    textmode_present_grid(console.attribute);
    ek_platform_text_set_cursor(console.cursor_row, console.cursor_column);
    ek_platform_text_enable_cursor(true);
}

void app_console_render() {
    if (!gAppConsole.active) return;
    ek_platform_text_enable_cursor(false);
    if (gGraphicsEnabled && gCompositeSurface.valid) {
        render_on_surface(gAppConsole);
    } else {
        render_on_text_screen(gAppConsole);
    }
}

}  // namespace

char* app_console_line(uint32_t row) {
    const AppConsole& console = gAppConsole;
    return console.cells && row < console.rows ? console.cells + row * (console.columns + 1) : nullptr;
}

uint32_t ek_kernel_program_clear(uint32_t background, uint32_t foreground, uint32_t attribute) {
    AppConsole& console = gAppConsole;
    gPixelModeActive = false;
    console.cursor_row = 0;
    console.cursor_column = 0;
    // If no grid can be had, the console stays off and later writes are dropped, yet the program
    // still gets 1.
    console.active = resize_cells(textmode_columns(), textmode_rows());
    if (!console.active) return 1;

    console.background = Rgb::from_hex(background);
    console.foreground = Rgb::from_hex(foreground);
    console.attribute = attribute & 0xFF;
    // The cells may be fresh memory or hold the text of the last use.
    for (uint32_t row = 0; row < console.rows; ++row) blank_row(row);
    app_console_render();
    return 1;
}

uint32_t ek_kernel_program_putc(char character) {
    app_console_putc_raw(character);
    app_console_render();
    return 1;
}

uint32_t ek_kernel_program_write(const char* text) {
    while (text && *text != '\0') app_console_putc_raw(*text++);
    // One redraw serves the whole string, whereas ek_kernel_program_putc redraws for each
    // character.
    app_console_render();
    return 1;
}

uint16_t ek_kernel_program_poll_key_ax() {
    uint8_t byte;
    // Serial input goes first. A byte that means no key gives kNoKey for this poll, without asking
    // the keyboard.
    return serial_poll_char(&byte) ? key_from_serial_byte(byte) : ek_platform_poll_key_ax();
}

uint32_t ek_kernel_program_end() {
    gAppConsole.active = false;
    render_ui();
    return 1;
}
