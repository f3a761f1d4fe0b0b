// TrueType fonts with glyph outlines. No hinting, kerning, variations or colour.
#pragma once

#include "kernel/media/font/backend.h"
#include "kernel/media/font/truetype_cmap.h"
#include "kernel/media/font/truetype_glyphs.h"

namespace ek::font {

// Serves a TrueType font through the FontBackend interface: the character map turns a code point
// into a glyph number, and the glyph table turns that number into an outline. Both read in place
// from data_, as hmtx_ does, so its bytes must stay put while they are in use.
class TrueTypeBackend final : public FontBackend {
public:
    static bool recognizes(ByteSpan bytes);

    bool load(ByteSpan bytes) override;
    GlyphBitmap rasterize(uint32_t code_point, double scale) const override;

    double units_per_em() const override { return units_per_em_; }
    double ascent() const override { return ascender_; }
    // A depth below the baseline is stored as a negative number: -200 is reported as 200, and a
    // positive value as 0.
    double descent() const override { return max(-descender_, 0); }
    double line_gap() const override { return max(line_gap_, 0); }
    MetricRounding metric_rounding() const override { return MetricRounding::kUp; }

private:
    bool read_metrics(const ByteReader& head, const ByteReader& hhea);
    bool read_advance(uint16_t glyph, uint16_t& out) const;

    Bytes data_;  // the whole file; the tables are read in place
    CharacterMap characters_;
    GlyphTable glyphs_;
    ByteReader hmtx_;
    uint16_t number_of_h_metrics_ = 0;
    uint16_t units_per_em_ = 0;
    int ascender_ = 0;
    int descender_ = 0;
    int line_gap_ = 0;
};

}  // namespace ek::font
