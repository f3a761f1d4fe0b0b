// A glyph's outline as straight segments, in pixels, with y pointing up.
#pragma once

#include "runtime/ek/vector.h"

namespace ek::font {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct LineSegment {
    Point from;
    Point to;
};

// x' = xx x + xy y + dx, and y' = yx x + yy y + dy.
struct AffineTransform {
    double xx = 1, xy = 0, yx = 0, yy = 1, dx = 0, dy = 0;
};

Point transform_point(const AffineTransform& transform, const Point& point);
Point midpoint(const Point& a, const Point& b);

// Applies `inner` first.
AffineTransform compose(const AffineTransform& outer, const AffineTransform& inner);

struct Bounds {
    double minX, maxX, minY, maxY;
};

// Fails for good, and takes nothing more, on a point that is not finite, or when memory or the allowance of
// segments runs out.
class OutlineBuilder {
public:
    static constexpr size_t kMaxSegments = 262144;

    void move_to(const Point& point);
    void line_to(const Point& point);
    void quadratic_to(const Point& control, const Point& end);
    void close_contour();

    bool ok() const { return ok_; }
    const vector<LineSegment>& segments() const { return segments_; }
    const Bounds& bounds() const { return bounds_; }  // of every point given

private:
    void flatten_quadratic_recursive(Point start, Point control, Point end, int depth);
    void add_segment_to(const Point& point);
    void update_bounds(const Point& point);

    vector<LineSegment> segments_;
    bool ok_ = true;
    bool contour_open_ = false;
    bool has_bounds_ = false;
    Point start_;
    Point current_;
    Bounds bounds_ = {};
};

}  // namespace ek::font
