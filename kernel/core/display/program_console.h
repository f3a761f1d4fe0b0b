// The program console: the whole screen as a plain character terminal, for programs that want one.
//
// Clearing it switches it on. Characters sent while it is off are dropped.
#pragma once

#include <stdint.h>

#include "kernel/core/display/colour.h"

struct AppConsole {
    bool active;
    uint32_t rows;
    uint32_t columns;
    uint32_t cursor_row;
    uint32_t cursor_column;
    Rgb background;  // in graphics mode
    Rgb foreground;
    uint8_t attribute;  // in text mode
    char* cells;        // each row ends in a NUL; kept between uses
};

extern AppConsole gAppConsole;

// The text of a row, or null when there is no such row.
char* app_console_line(uint32_t row);

// Program API. All but the key poll return 1.
uint32_t ek_kernel_program_clear(uint32_t background, uint32_t foreground, uint32_t attribute);
uint32_t ek_kernel_program_putc(char character);
uint32_t ek_kernel_program_write(const char* text);
uint16_t ek_kernel_program_poll_key_ax();
uint32_t ek_kernel_program_end();
