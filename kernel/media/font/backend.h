// What the text renderer asks of a font format: line metrics, and a coverage bitmap for each character.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::font {

struct GlyphBitmap {
    int32_t left = 0;  // of the first column, to the right of the pen
    int32_t top = 0;   // of the top edge, above the baseline
    int32_t width = 0;
    int32_t height = 0;
    double advance = 0;
    Bytes coverage;  // top row first; 255 is fully covered

    static GlyphBitmap blank(double advance) {
        GlyphBitmap glyph;
        glyph.advance = advance;
        return glyph;
    }
};

enum class MetricRounding { kUp, kNearest };

class FontBackend {
public:
    virtual ~FontBackend() = default;

    // Keeps its own copy of what it needs.
    virtual bool load(ByteSpan bytes) = 0;

    // `scale` is pixels per font unit. Never fails: a glyph that cannot be drawn is blank.
    virtual GlyphBitmap rasterize(uint32_t code_point, double scale) const = 0;

    // In font units; the ascent counts upward and the descent downward.
    virtual double units_per_em() const = 0;
    virtual double ascent() const = 0;
    virtual double descent() const = 0;
    virtual double line_gap() const = 0;
    virtual MetricRounding metric_rounding() const = 0;
};

}  // namespace ek::font
