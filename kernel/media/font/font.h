// Outline fonts, TrueType and Type 1, and text rendered with them.
#pragma once

#include "kernel/media/font/backend.h"
#include "runtime/ek/unique_ptr.h"
#include "runtime/ek/unordered_map.h"

struct FontHandle {
    ek::unique_ptr<ek::font::FontBackend> backend;
    float pixelSize;                                                // at least 1
    ek::unordered_map<uint32_t, ek::font::GlyphBitmap> glyphCache;  // by code point, at this size
};

struct RenderedTextImage {
    int32_t width = 0;
    int32_t height = 0;
    ek::Bytes pixels;  // RGBA, top row first
};

// Null for data that is no font of a known kind.
FontHandle* ek_ttf_font_load_memory(const void* data, size_t size, float pixel_size);
FontHandle* ek_ttf_font_load(const char* path, float pixel_size);

void ek_ttf_font_resize(FontHandle* font, float pixel_size);
void ek_ttf_font_free(FontHandle* font);

// Renders UTF-8 text, with LF between lines, in one colour whose alpha (0 to 255) follows the coverage. An
// empty text gives an image of 0 x 0. Null when the image would be too large.
ek::unique_ptr<RenderedTextImage> ek_ttf_font_render(FontHandle* font, const char* text, int red, int green,
                                                     int blue, double alpha);
