// A simple TrueType glyph: closed contours of points that lie on the curve or control it.
#pragma once

#include "kernel/media/bytes.h"
#include "kernel/media/font/outline.h"

namespace ek::font {

class SimpleGlyph {
public:
    struct ContourPoint {
        uint8_t flags;
        int16_t x;
        int16_t y;
    };

    // `data` stands behind the glyph's head; there is at least one contour.
    bool read(ByteReader data, size_t contour_count);

    size_t point_count() const { return points_.size(); }

    bool draw(const AffineTransform& transform, OutlineBuilder& outline) const;

private:
    ByteReader contour_ends_;
    vector<ContourPoint> points_;
};

}  // namespace ek::font
