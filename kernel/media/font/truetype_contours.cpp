// Unpacking a simple glyph's points and tracing its contours.
#include "kernel/media/font/truetype_contours.h"

#include "kernel/media/font/sfnt.h"

namespace ek::font {
namespace {

using ContourPoint = SimpleGlyph::ContourPoint;

constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kRepeat = 0x08;

// A coordinate is a difference from the point before. A short one is a byte, with its sign in the second
// flag; otherwise that flag says that there is no difference at all.
struct Axis {
    int16_t ContourPoint::*coordinate;
    uint8_t is_short;
    uint8_t same_or_positive;
};

constexpr Axis kAxes[] = {{&ContourPoint::x, 0x02, 0x10}, {&ContourPoint::y, 0x04, 0x20}};

void read_flags(ByteReader& data, span<ContourPoint> points) {
    for (size_t done = 0; done < points.size();) {
        const uint8_t flags = data.read_u8();
        const size_t run = flags & kRepeat ? 1 + data.read_u8() : 1;
        for (ContourPoint& point : points.subspan(done, run)) point.flags = flags;
        done += run;
    }
}

void read_coordinates(ByteReader& data, const Axis& axis, span<ContourPoint> points) {
    int16_t position = 0;
    for (ContourPoint& point : points) {
        const bool same_or_positive = point.flags & axis.same_or_positive;
        if (point.flags & axis.is_short) {
            position += same_or_positive ? data.read_u8() : -data.read_u8();
        } else if (!same_or_positive) {
            position += data.read_be<int16_t>();
        }
        point.*axis.coordinate = position;
    }
}

Point position_of(const ContourPoint& point) {
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

// Where the curve passes when it has left `control` behind: at the next point or, when that is another
// control point, halfway to it.
Point landing_after(const ContourPoint& control, const ContourPoint& next) {
    return next.flags & kOnCurve ? position_of(next) : midpoint(position_of(control), position_of(next));
}

void draw_contour(span<const ContourPoint> points, const AffineTransform& transform,
                  OutlineBuilder& outline) {
    const auto placed = [&](const Point& point) { return transform_point(transform, point); };
    const ContourPoint& first = points.front();
    outline.move_to(
        placed(first.flags & kOnCurve ? position_of(first) : landing_after(first, points.back())));
    for (size_t i = 0; i < points.size(); ++i) {
        const ContourPoint& point = points[i];
        if (point.flags & kOnCurve) {
            outline.line_to(placed(position_of(point)));
        } else {
            const ContourPoint& next = points[(i + 1) % points.size()];
            outline.quadratic_to(placed(position_of(point)), placed(landing_after(point, next)));
        }
    }
    outline.close_contour();
}

}  // namespace

bool SimpleGlyph::read(ByteReader data, size_t contour_count) {
    contour_ends_ = data.slice(data.position(), 2 * contour_count);
    data.skip(2 * contour_count);
    const uint16_t count = field_at<uint16_t>(contour_ends_, 2 * (contour_count - 1)) + 1;
    const uint16_t hint_bytes = data.read_be<uint16_t>();
    if (!data.skip(hint_bytes) || !try_allocate(points_, count)) return false;

    read_flags(data, points_);
    for (const Axis& axis : kAxes) read_coordinates(data, axis, points_);
    return data.ok();
}

bool SimpleGlyph::draw(const AffineTransform& transform, OutlineBuilder& outline) const {
    ByteReader ends = contour_ends_;
    for (size_t start = 0; !ends.at_end();) {
        const size_t end = ends.read_be<uint16_t>() + 1;
        if (end <= start || end > points_.size()) return false;
        draw_contour({&points_[start], end - start}, transform, outline);
        start = end;
    }
    return outline.ok();
}

}  // namespace ek::font
