// Decoding UTF-8 and setting glyphs along lines. There is no kerning: each glyph moves the pen by its
// advance.
#include "kernel/media/font/text_layout.h"

#include "runtime/base/math.h"

namespace ek::font {
namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Forgiving: over-long forms and surrogates pass, and a broken sequence ends at the byte that broke it.
uint32_t read_code_point(const char*& text) {
    const uint8_t lead = *text++;
    if (lead < 0x80) return lead;
    if (lead < 0xC0 || lead >= 0xF8) return kReplacementCharacter;
    const int continuations = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    uint32_t code_point = lead & 0x3F >> continuations;
    for (int i = 0; i < continuations; ++i, ++text) {
        if ((*text & 0xC0) != 0x80) return kReplacementCharacter;
        code_point = code_point << 6 | (*text & 0x3F);
    }
    return code_point;
}

double scale_of(const FontHandle& font) {
    return font.pixelSize / font.backend->units_per_em();
}

struct LineMetrics {
    int32_t baseline;  // below the top of the line
    int32_t height;
};

bool to_pixels(const FontHandle& font, double font_units, int32_t& out) {
    const double exact = font_units * scale_of(font);
    const bool nearest = font.backend->metric_rounding() == MetricRounding::kNearest;
    if (!checked_truncate(nearest ? round(exact) : ceil(exact), out)) return false;
    out = max(out, 1);
    return true;
}

bool measure(const FontHandle& font, LineMetrics& out) {
    const FontBackend& backend = *font.backend;
    return to_pixels(font, backend.ascent(), out.baseline) &&
           to_pixels(font, backend.ascent() + backend.descent() + backend.line_gap(), out.height);
}

const GlyphBitmap* find_glyph(FontHandle& font, uint32_t code_point) {
    auto& cache = font.glyphCache;
    if (const GlyphBitmap* cached = cache.get(code_point)) return cached;
    GlyphBitmap glyph = font.backend->rasterize(code_point, scale_of(font));
    if (!cache.try_reserve(cache.size() + 1)) return nullptr;
    return &cache.emplace(code_point, move(glyph)).first->second;
}

// One line as it is being set. Its box grows in any direction to hold ink that sticks out.
class LineLayout {
public:
    LineLayout(const LineMetrics& metrics, TextLayout& text)
        : text_(text),
          first_glyph_(text.glyphs.size()),
          baseline_(metrics.baseline),
          bottom_(metrics.height) {}

    bool add(uint32_t code_point, const GlyphBitmap& glyph) {
        int32_t pen;
        if (!checked_truncate(floor(pen_), pen)) return false;
        pen_ += glyph.advance;
        if (glyph.coverage.empty()) return true;

        const int64_t x = int64_t{pen} + glyph.left;
        const int64_t y = int64_t{baseline_} - glyph.top;
        left_ = min(left_, x);
        top_ = min(top_, y);
        right_ = max(right_, x + glyph.width);
        bottom_ = max(bottom_, y + glyph.height);
        return text_.glyphs.try_push_back({code_point, x, y});
    }

    // Moves the line below those that the text already has.
    bool finish() {
        int32_t pen_width;
        if (!checked_truncate(ceil(pen_), pen_width)) return false;
        for (GlyphPlacement& glyph : span<GlyphPlacement>(text_.glyphs).subspan(first_glyph_)) {
            glyph.x -= left_;
            glyph.y += text_.height - top_;
        }
        text_.width = max(text_.width, max<int64_t>(right_, pen_width) - left_);
        text_.height += bottom_ - top_;
        return rgba_image_fits(text_.width, text_.height);
    }

private:
    TextLayout& text_;
    size_t first_glyph_;
    int32_t baseline_;
    double pen_ = 0;
    int64_t left_ = 0, top_ = 0, right_ = 1, bottom_;
};

// Sets one line and moves `text` to the start of the next, or to null after the last.
bool layout_line(FontHandle& font, const LineMetrics& metrics, const char*& text, TextLayout& out) {
    LineLayout line(metrics, out);
    while (*text != '\0') {
        const uint32_t code_point = read_code_point(text);
        if (code_point == '\n') return line.finish();
        if (code_point == '\r') continue;
        const GlyphBitmap* glyph = find_glyph(font, code_point);
        if (!glyph || !line.add(code_point, *glyph)) return false;
    }
    text = nullptr;
    return line.finish();
}

}  // namespace

bool layout_text(FontHandle& font, const char* text, TextLayout& out) {
    LineMetrics metrics;
    if (!measure(font, metrics)) return false;
    while (text) {
        if (!layout_line(font, metrics, text, out)) return false;
    }
    return true;
}

}  // namespace ek::font
