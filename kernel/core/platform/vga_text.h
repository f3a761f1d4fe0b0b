// The VGA adapter's 80x25 text mode: the screen of a machine without a framebuffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr uint32_t kVgaColumns = 80;
inline constexpr uint32_t kVgaRows = 25;

// The row and the column must lie on the screen.
void vga_write_cell(uint32_t row, uint32_t column, char character, uint8_t attribute);
void vga_set_cursor(uint32_t row, uint32_t column);

void vga_enable_cursor(bool on);
void vga_load_font_plane(const uint8_t* data, size_t size);
