// Painting laid-out text. Coverage gathers in the image's alpha bytes, and the colour is added last.
#include "kernel/media/font/font.h"
#include "kernel/media/font/text_layout.h"
#include "runtime/base/math.h"

namespace {

using ek::kRgbaBytes;

constexpr size_t kAlpha = 3;

// Where glyphs overlap, the second covers its share of what the first left open.
void add_coverage(const ek::font::GlyphBitmap& glyph, size_t left, size_t top, RenderedTextImage& image) {
    const uint8_t* coverage = glyph.coverage.data();
    for (int32_t y = 0; y < glyph.height; ++y) {
        uint8_t* pixel = &image.pixels[((top + y) * image.width + left) * kRgbaBytes];
        for (int32_t x = 0; x < glyph.width; ++x, ++coverage, pixel += kRgbaBytes) {
            pixel[kAlpha] = *coverage + (255 - *coverage) * pixel[kAlpha] / 255;
        }
    }
}

uint8_t to_channel(int value) {
    return ek::clamp(value, 0, 255);
}

void add_colour(RenderedTextImage& image, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    for (uint8_t* pixel = image.pixels.begin(); pixel != image.pixels.end(); pixel += kRgbaBytes) {
        pixel[0] = red;
        pixel[1] = green;
        pixel[2] = blue;
        pixel[kAlpha] = pixel[kAlpha] * alpha / 255;
    }
}

}  // namespace

ek::unique_ptr<RenderedTextImage> ek_ttf_font_render(FontHandle* font, const char* text, int red, int green,
                                                     int blue, double alpha) {
    if (!font || !text) return nullptr;
    auto image = ek::try_make_unique<RenderedTextImage>();
    if (*text == '\0') return image;

    ek::font::TextLayout layout;
    if (!image || !ek::font::layout_text(*font, text, layout) ||
        !ek::try_allocate(image->pixels, layout.width * layout.height * kRgbaBytes)) {
        font->glyphCache.clear();  // glyphs too large for an image may have taken most of the heap
        return nullptr;
    }
    image->width = layout.width;
    image->height = layout.height;
    for (const ek::font::GlyphPlacement& placement : layout.glyphs) {
        add_coverage(font->glyphCache.at(placement.code_point), placement.x, placement.y, *image);
    }
    add_colour(*image, to_channel(red), to_channel(green), to_channel(blue),
               to_channel(ek::truncate_clamped<int>(round(alpha))));
    return image;
}
