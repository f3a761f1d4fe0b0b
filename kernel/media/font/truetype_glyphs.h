// TrueType's glyph outlines: simple ones made of quadratic curves, and composites made of other glyphs.
#pragma once

#include "kernel/media/font/outline.h"
#include "kernel/media/font/sfnt.h"

namespace ek::font {

class GlyphTable {
public:
    bool load(const TableRecord& glyf, const TableRecord& loca, uint16_t count, bool long_locations);

    uint16_t count() const { return count_; }

    // A glyph that does not exist adds nothing. False for one that is malformed or asks for too much work.
    bool append_glyph_outline(uint16_t glyph, const AffineTransform& transform,
                              OutlineBuilder& outline) const;

private:
    struct Job;

    uint32_t location(size_t index) const;
    bool append(uint16_t glyph, const AffineTransform& transform, Job& job, int depth) const;
    bool append_composite(ByteReader data, size_t length, const AffineTransform& transform, Job& job,
                          int depth) const;

    ByteReader glyf_;
    ByteReader loca_;
    uint16_t count_ = 0;
    bool long_locations_ = false;
};

}  // namespace ek::font
