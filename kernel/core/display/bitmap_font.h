// The console's one bitmap font, which replaces the built-in glyphs of the characters that it covers.
//
// A failed install leaves the current font in place. After a change, call textmode_sync_font() to show it.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr size_t kBitmapFontPathLimit = 240;
inline constexpr size_t kBitmapFontErrorSize = 128;

struct BitmapFontState {
    bool loaded;
    bool autoloadAttempted;  // cleared by a mount, so that each volume is asked once for its font
    uint8_t firstCode;
    uint16_t glyphCount;
    uint8_t glyphWidth;
    uint8_t glyphHeight;
    uint8_t rowStride;
    char path[kBitmapFontPathLimit + 1];
    uint8_t* glyphs;  // owned; glyph after glyph, top row first, most significant bit leftmost
};

extern BitmapFontState gBitmapFont;

// Installs a copy of the glyph data. On failure `error` (kBitmapFontErrorSize bytes) says why.
bool bitmap_font_set_data(const uint8_t* data, size_t size, uint8_t width, uint8_t height, uint8_t row_stride,
                          uint8_t first_code, uint16_t glyph_count, const char* name, char* error);

// Leaves autoloadAttempted as it is.
void bitmap_font_unload();

// Stores why a font cannot be installed and gives false.
bool bitmap_font_refuse(char* error, const char* reason);
