// The platform's text screen: the EFI framebuffer drawn as 8x16 character cells or, on a machine without
// one, the VGA text memory.
//
// An attribute byte holds the foreground's palette index in bits 0-3 and the background's in bits 4-7.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr uint32_t kCellWidth = 8;
inline constexpr uint32_t kCellHeight = 16;
inline constexpr uint32_t kFontGlyphCount = 256;

// A font plane gives every glyph 32 rows, as VGA does; only the first 16 are shown.
inline constexpr uint32_t kFontPlaneGlyphRows = 32;
inline constexpr size_t kFontPlaneSize = kFontGlyphCount * kFontPlaneGlyphRows;

// 256 glyphs of `height` bytes each; bit 7 is the leftmost pixel.
struct PlatformRomFont {
    const uint8_t* glyphs;
    uint16_t height;
};

uint32_t ek_platform_text_columns();
uint32_t ek_platform_text_rows();

void ek_platform_text_clear(uint8_t attribute);

// Text that runs past the right edge is dropped.
void ek_platform_text_write_at(uint32_t row, uint32_t column, const char* text, size_t length,
                               uint8_t attribute);
void platform_efi_draw_text_cell(uint32_t row, uint32_t column, char character, uint8_t attribute);

// Only VGA has a cursor; on a framebuffer these do nothing.
void ek_platform_text_enable_cursor(bool on);
void ek_platform_text_set_cursor(uint32_t row, uint32_t column);

// Takes a font plane, or 256 glyphs of 16 rows. False when the screen could make no use of the data.
bool ek_platform_text_load_font_plane(const uint8_t* data, size_t size);

// The firmware has no font to lend, so under EFI the "ROM font" is built, once, from the kernel's 5x7 font.
void platform_efi_init_fallback_font();
bool ek_platform_get_rom_font_8x16(PlatformRomFont* out);
