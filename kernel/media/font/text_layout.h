// Where each glyph of a text goes.
#pragma once

#include "kernel/media/font/font.h"

namespace ek::font {

// The cache moves its bitmaps as it grows, so a placement names its glyph by code point.
struct GlyphPlacement {
    uint32_t code_point;
    int64_t x;  // of the bitmap's top left corner, with y pointing down
    int64_t y;
};

// Lines stand one below the other, each large enough for all its ink, so every placement lies inside.
struct TextLayout {
    int64_t width = 0;
    int64_t height = 0;
    vector<GlyphPlacement> glyphs;  // those that have ink
};

// Rasterizes what the font's cache lacks. False when memory runs out or the text is too large for an image.
bool layout_text(FontHandle& font, const char* text, TextLayout& out);

}  // namespace ek::font
