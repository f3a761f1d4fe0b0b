// Glyphs for the text screen's font plane and for the composite surface.
#include "kernel/core/display/glyphs.h"

#include "kernel/core/display/bitmap_font.h"
#include "kernel/core/display/canvas.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/surface.h"
#include "kernel/core/display/upcalls.h"
#include "kernel/core/platform/text_screen.h"
#include "runtime/base/cstring.h"
#include "runtime/base/memory.h"

namespace {

// Finds the pixels of a character and puts them on one of two outputs. Both outputs ask
// bitmap_glyph first and fall back to rom_glyph, so a character without a bitmap glyph still shows
// if the ROM font was copied. textmode_sync_font builds a whole font plane for the text screen,
// while draw_text_n fills rectangles on the composite surface and can therefore stretch. The ROM
// copy is shared by both and is filled once by ensure_rom_font.
uint8_t gRomFont[kFontGlyphCount * kCellHeight];
uint32_t gRomFontHeight;
bool gRomFontLoaded;
bool gRomFontAttempted;

struct Glyph {
    const uint8_t* rows = nullptr;  // null: the font has no such glyph
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;

    // Bit 7 of a byte is the leftmost pixel, so x = 9 tests bit 6 of the row's second byte.
    bool ink_at(uint32_t x, uint32_t y) const { return rows[y * stride + x / 8] >> (7 - x % 8) & 1; }
};

Glyph rom_glyph(uint8_t code) {
    if (!gRomFontLoaded) return {};
    return {gRomFont + code * gRomFontHeight, kCellWidth, gRomFontHeight, 1};
}

Glyph bitmap_glyph(uint8_t code) {
    const BitmapFontState& font = gBitmapFont;
    const int index = code - font.firstCode;
    if (!font.loaded || !font.glyphs || index < 0 || index >= font.glyphCount) return {};
    return {font.glyphs + index * font.glyphHeight * font.rowStride, font.glyphWidth, font.glyphHeight,
            font.rowStride};
}

// The text screen cannot scale, so it shows a bitmap glyph only when that fits a cell, centred in it.
void fill_plane_glyph(uint8_t code, uint8_t* rows) {
    const Glyph glyph = bitmap_glyph(code);
    if (!glyph.rows || glyph.width > kCellWidth || glyph.height > kCellHeight) {
        memcpy(rows, rom_glyph(code).rows, gRomFontHeight);
        return;
    }
    const uint32_t top = (kCellHeight - glyph.height) / 2;
    const uint32_t spare_columns = kCellWidth - glyph.width;
    for (uint32_t y = 0; y < glyph.height; ++y) {
        // The mask drops padding bits beyond the glyph's width, and the shift centres the rest.
        // For width 5, three columns are spare: the mask keeps the top five bits and the shift by
        // 1 puts them in columns 1 to 5. Rows above and below stay blank because the caller zeroed
        // the plane.
        rows[top + y] = (glyph.rows[y * glyph.stride] & 0xFF << spare_columns) >> spare_columns / 2;
    }
}

// The pixels of a cell that one of a glyph's `count` rows or columns touches.
struct Extent {
    int32_t start;
    int32_t size;
};

// Rounds the start down and the end up, so no row or column vanishes when a large glyph shrinks.
// Column 1 of 6 in an 8-pixel cell runs from 8 / 6 = 1 to (16 + 5) / 6 = 3, two pixels, the first
// of them shared with column 0.
Extent stretch(uint32_t index, uint32_t count, uint32_t cell_size) {
    const int32_t start = cell_size * index / count;
    const int32_t end = (cell_size * (index + 1) + count - 1) / count;
    return {start, end - start};
}

void draw_glyph(int32_t left, int32_t top, const Glyph& glyph, uint8_t red, uint8_t green, uint8_t blue) {
    for (uint32_t y = 0; y < glyph.height; ++y) {
        for (uint32_t x = 0; x < glyph.width; ++x) {
            if (!glyph.ink_at(x, y)) continue;
            // Neighbouring ink pixels are joined into one rectangle, from the start of the first
            // to the end of the last. A glyph without rows has height 0, so the loops never read
            // its null pointer.
            const int32_t run_start = stretch(x, glyph.width, kCellWidth).start;
            while (x + 1 < glyph.width && glyph.ink_at(x + 1, y)) ++x;
            const Extent last = stretch(x, glyph.width, kCellWidth);
            const Extent rows = stretch(y, glyph.height, kCellHeight);
            surface_fill_rect(&gCompositeSurface, left + run_start, top + rows.start,
                              last.start + last.size - run_start, rows.size, red, green, blue);
        }
    }
}

}  // namespace

bool ensure_rom_font() {
    if (gRomFontAttempted) return gRomFontLoaded;
    // Set before the attempt, so that a failure is remembered too and not tried again.
    gRomFontAttempted = true;
    PlatformRomFont font;
    if (!ek_platform_get_rom_font_8x16(&font)) return false;
    gRomFontHeight = font.height >= 1 && font.height <= kCellHeight ? font.height : kCellHeight;
    memcpy(gRomFont, font.glyphs, kFontGlyphCount * gRomFontHeight);
    gRomFontLoaded = true;
    return true;
}

void textmode_sync_font() {
    // Comes before the early return, because a redraw is wanted in graphics mode as well, where no
    // font plane is loaded.
    display_invalidate();
    if (gGraphicsEnabled || !ensure_rom_font()) return;
    uint8_t plane[kFontPlaneSize] = {};
    for (uint32_t code = 0; code < kFontGlyphCount; ++code) {
        fill_plane_glyph(code, plane + code * kFontPlaneGlyphRows);
    }
    ek_platform_text_load_font_plane(plane, sizeof plane);
}

void draw_text_n(int32_t x, int32_t y, const char* text, size_t length, uint8_t red, uint8_t green,
                 uint8_t blue) {
    if (!gCompositeSurface.valid || !text) return;
    bitmap_font_try_autoload();
    ensure_rom_font();
    for (size_t i = 0; i < length && x < kSurfaceWidth; ++i, x += kCellWidth) {
        const Glyph preferred = bitmap_glyph(text[i]);
        draw_glyph(x, y, preferred.rows ? preferred : rom_glyph(text[i]), red, green, blue);
    }
}

void draw_text(int32_t x, int32_t y, const char* text, uint8_t red, uint8_t green, uint8_t blue) {
    if (text) draw_text_n(x, y, text, strlen(text), red, green, blue);
}
