// A glyph's cost follows its area, however many segments its outline has.
#include <cmath>

#include "bench/measure.h"
#include "kernel/media/font/rasterizer.h"

namespace {

// The disc is a regular polygon whose outline is built once, before the timing starts, so only the
// rasterizing is measured.
double seconds_for_disc(double radius, int segments) {
    ek::font::OutlineBuilder outline;
    for (int corner = 0; corner < segments; ++corner) {
        const double angle = 2 * M_PI * corner / segments;
        outline.line_to({radius * std::cos(angle), radius * std::sin(angle)});
    }
    outline.close_contour();
    return bench::seconds([&] { bench::keep(ek::font::rasterize_outline(outline, 0)); });
}

}  // namespace

int main() {
    const double plain = seconds_for_disc(400, 20);
    bench::report("glyph of 2000 segments", seconds_for_disc(400, 2000), "20 segments", plain, 1.5);
    // Doubling the radius from 400 to 800 quadruples the area at the same 20 segments, so a cost
    // that follows area gives a ratio near 4.
    bench::report("glyph of 4 times the area", seconds_for_disc(800, 20), "the plain one", plain, 5);
}
