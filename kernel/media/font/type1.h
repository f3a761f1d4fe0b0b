// Type 1 fonts, segmented or as text with a hexadecimal private section.
//
// Only glyphs made of straight lines are drawn; one with a curve is blank but keeps its advance.
#pragma once

#include "kernel/media/font/backend.h"
#include "runtime/ek/array.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/unordered_map.h"

namespace ek::font {

class TextScanner;

class Type1Backend final : public FontBackend {
public:
    static bool recognizes(ByteSpan bytes);

    bool load(ByteSpan bytes) override;
    GlyphBitmap rasterize(uint32_t code_point, double scale) const override;

    double units_per_em() const override { return 1000; }
    double ascent() const override { return ascender_; }
    double descent() const override { return descender_; }
    double line_gap() const override { return 0; }
    MetricRounding metric_rounding() const override { return MetricRounding::kNearest; }

private:
    void read_font_box(TextScanner text);
    void read_encoding(TextScanner text);
    bool read_private_section(string_view section);
    bool read_subroutines(TextScanner text, size_t end);
    bool read_charstrings(TextScanner text);
    bool decrypt_charstring(TextScanner& text, size_t size, Bytes& out) const;

    // The glyph names below point into these two.
    Bytes clear_text_;
    Bytes private_section_;

    double ascender_ = 800;
    double descender_ = 200;
    int32_t len_iv_ = 4;  // how many random bytes begin each charstring
    array<string_view, 256> encoding_;
    vector<Bytes> subrs_;
    unordered_map<string_view, Bytes> charstrings_;
};

}  // namespace ek::font
