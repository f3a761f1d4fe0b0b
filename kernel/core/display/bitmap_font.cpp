// Checking, installing and releasing the bitmap font.
#include "kernel/core/display/bitmap_font.h"

#include "runtime/base/cstdio.h"
#include "runtime/base/memory.h"

BitmapFontState gBitmapFont;

namespace {

constexpr unsigned kMaxGlyphSide = 32;
constexpr unsigned kCharacterSlots = 256;

bool refuse_side(char* error, const char* side) {
    if (error) snprintf(error, kBitmapFontErrorSize, "glyph %s must be 1-%u", side, kMaxGlyphSide);
    return false;
}

}  // namespace

bool bitmap_font_refuse(char* error, const char* reason) {
    if (error) snprintf(error, kBitmapFontErrorSize, "%s", reason);
    return false;
}

bool bitmap_font_set_data(const uint8_t* data, size_t size, uint8_t width, uint8_t height, uint8_t row_stride,
                          uint8_t first_code, uint16_t glyph_count, const char* name, char* error) {
    if (!data || size == 0) return bitmap_font_refuse(error, "font data is empty");
    if (width == 0 || width > kMaxGlyphSide) return refuse_side(error, "width");
    if (height == 0 || height > kMaxGlyphSide) return refuse_side(error, "height");
    if (row_stride < (width + 7) / 8) return bitmap_font_refuse(error, "font row stride is too small");
    if (unsigned{first_code} + glyph_count > kCharacterSlots) {
        return bitmap_font_refuse(error, "font range exceeds byte character slots");
    }
    if (size != size_t{glyph_count} * height * row_stride) {
        return bitmap_font_refuse(error, "font payload size does not match glyph geometry");
    }

    BitmapFontState font = {.loaded = true,
                            .autoloadAttempted = true,
                            .firstCode = first_code,
                            .glyphCount = glyph_count,
                            .glyphWidth = width,
                            .glyphHeight = height,
                            .rowStride = row_stride,
                            .path = "",
                            .glyphs = static_cast<uint8_t*>(malloc(size))};
    if (!font.glyphs) return bitmap_font_refuse(error, "out of memory while loading font");
    memcpy(font.glyphs, data, size);
    if (name) snprintf(font.path, sizeof font.path, "%s", name);

    bitmap_font_unload();
    gBitmapFont = font;
    return true;
}

void bitmap_font_unload() {
    const bool attempted = gBitmapFont.autoloadAttempted;
    free(gBitmapFont.glyphs);
    gBitmapFont = {};
    gBitmapFont.autoloadAttempted = attempted;
}
