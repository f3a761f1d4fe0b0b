// Runs the charstring of one Type 1 glyph. It knows moves, straight lines and subroutines, and ignores hints.
#pragma once

#include "kernel/media/bytes.h"
#include "kernel/media/font/outline.h"

namespace ek::font {

class Type1Interpreter {
public:
    Type1Interpreter(span<const Bytes> subroutines, double scale)
        : subroutines_(subroutines), scale_(scale) {}

    // False for an unknown operator, missing operands, or a glyph that asks for too much work.
    bool execute(ByteSpan charstring, int depth);

    const OutlineBuilder& outline() const { return outline_; }
    double advance() const { return advance_; }  // in pixels; set also when a later operator failed

private:
    // Every operator empties the stack and none looks deeper than this, so older values need not be kept.
    static constexpr size_t kStackDepth = 4;

    void push(int32_t value);
    bool operate(uint32_t code, int depth);
    void set_metrics(Point side_bearing, double width);
    void move_by(double dx, double dy);
    void line_by(double dx, double dy);
    void close_path();
    Point in_pixels(const Point& point) const { return {point.x * scale_, point.y * scale_}; }

    span<const Bytes> subroutines_;
    double scale_;
    int32_t stack_[kStackDepth] = {};  // the last value pushed comes first
    size_t stack_size_ = 0;
    size_t bytes_run_ = 0;

    OutlineBuilder outline_;
    Point current_;  // in font units
    Point start_;
    double advance_ = 0;
    bool path_open_ = false;
    bool ended_ = false;
};

}  // namespace ek::font
