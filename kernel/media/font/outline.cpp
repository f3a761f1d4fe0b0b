// Collecting contours and flattening their curves.
#include "kernel/media/font/outline.h"

#include "runtime/base/math.h"

namespace ek::font {
namespace {

// A curve counts as straight once its control point is this many pixels from the middle of its chord.
constexpr double kFlatness = 0.35;
// Holds one curve to 2^10 = 1024 segments at most, however far away its control point lies.
constexpr int kMaxSplitDepth = 10;

}  // namespace

Point transform_point(const AffineTransform& transform, const Point& point) {
    return {transform.xx * point.x + transform.xy * point.y + transform.dx,
            transform.yx * point.x + transform.yy * point.y + transform.dy};
}

Point midpoint(const Point& a, const Point& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

AffineTransform compose(const AffineTransform& outer, const AffineTransform& inner) {
    // The outer transform scales and turns the inner offset as well as moving it, so the two
    // offsets cannot just be added.
    const Point offset = transform_point(outer, {inner.dx, inner.dy});
    return {.xx = outer.xx * inner.xx + outer.xy * inner.yx,
            .xy = outer.xx * inner.xy + outer.xy * inner.yy,
            .yx = outer.yx * inner.xx + outer.yy * inner.yx,
            .yy = outer.yx * inner.xy + outer.yy * inner.yy,
            .dx = offset.x,
            .dy = offset.y};
}

void OutlineBuilder::move_to(const Point& point) {
    close_contour();
    start_ = current_ = point;
    contour_open_ = true;
    update_bounds(point);
}

void OutlineBuilder::line_to(const Point& point) {
    if (!contour_open_) return move_to(point);
    update_bounds(point);
    add_segment_to(point);
}

void OutlineBuilder::quadratic_to(const Point& control, const Point& end) {
    flatten_quadratic_recursive(current_, control, end, 0);
}

void OutlineBuilder::close_contour() {
    // The winding count needs closed loops. A contour already back at its start gains nothing
    // here, since add_segment_to drops zero-length segments.
    if (contour_open_) add_segment_to(start_);
    contour_open_ = false;
}

void OutlineBuilder::flatten_quadratic_recursive(Point start, Point control, Point end, int depth) {
    if (!ok_) return;
    const Point middle = midpoint(start, end);
    const double dx = control.x - middle.x;
    const double dy = control.y - middle.y;
    // Each split quarters the control point's distance from the chord's middle. From (0,0) by
    // (4,4) to (8,0) it goes 4, 1, 0.25, so two levels give four segments.
    if (depth == kMaxSplitDepth || dx * dx + dy * dy <= kFlatness * kFlatness) return line_to(end);

    const Point first_control = midpoint(start, control);
    const Point second_control = midpoint(control, end);
    // This point lies on the curve and both halves share it. The first half must go first, because
    // line_to continues from current_.
    const Point split = midpoint(first_control, second_control);
    flatten_quadratic_recursive(start, first_control, split, depth + 1);
    flatten_quadratic_recursive(split, second_control, end, depth + 1);
}

void OutlineBuilder::add_segment_to(const Point& point) {
    if (point == current_) return;
    ok_ = ok_ && segments_.size() < kMaxSegments && segments_.try_push_back({current_, point});
    current_ = point;
}

void OutlineBuilder::update_bounds(const Point& point) {
    // line_to calls this before add_segment_to, so a point that is not finite clears ok_ before it
    // can become a segment.
    ok_ = ok_ && isfinite(point.x) && isfinite(point.y);
    // The zeroed default must not count, or a glyph spanning x from 5 to 9 would get a minX of 0.
    if (!has_bounds_) bounds_ = {point.x, point.x, point.y, point.y};
    has_bounds_ = true;
    bounds_ = {min(bounds_.minX, point.x), max(bounds_.maxX, point.x), min(bounds_.minY, point.y),
               max(bounds_.maxY, point.y)};
}

}  // namespace ek::font
