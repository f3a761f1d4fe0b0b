// A scanline rasterizer.
//
// A sample's winding number is the sum of the directions of the segments that cross its row to its right. So
// each crossing is noted once, at the last sample that it affects, and one sweep from right to left adds them
// up. The cost is the bitmap's area plus the number of crossings.
#include "kernel/media/font/rasterizer.h"

#include "runtime/base/math.h"

namespace ek::font {
namespace {

constexpr int kSamplesPerSide = 4;
constexpr double kSampleSpacing = 1.0 / kSamplesPerSide;

// A real glyph crosses a row a few dozen times, whatever its size. This many would be a zigzag made to keep
// the machine busy.
constexpr double kMaxCrossings = 1 << 25;

double top_of(const LineSegment& segment) {
    return max(segment.from.y, segment.to.y);
}

double bottom_of(const LineSegment& segment) {
    return min(segment.from.y, segment.to.y);
}

bool is_affordable(const vector<LineSegment>& segments) {
    double height = 0;
    for (const LineSegment& segment : segments) height += top_of(segment) - bottom_of(segment);
    return height * kSamplesPerSide <= kMaxCrossings;
}

bool allocate_box(const Bounds& bounds, GlyphBitmap& glyph) {
    const double left = floor(bounds.minX) - 1, right = ceil(bounds.maxX) + 1;
    const double bottom = floor(bounds.minY) - 1, top = ceil(bounds.maxY) + 1;
    return left >= INT32_MIN && bottom >= INT32_MIN && right <= INT32_MAX &&
           checked_truncate(left, glyph.left) && checked_truncate(top, glyph.top) &&
           checked_truncate(right - left, glyph.width) && checked_truncate(top - bottom, glyph.height) &&
           try_allocate(glyph.coverage, uint64_t{1} * glyph.width * glyph.height);
}

class Scanner {
public:
    Scanner(const vector<LineSegment>& segments, GlyphBitmap& glyph) : segments_(segments), glyph_(glyph) {}

    bool fill() {
        if (!try_allocate(steps_, uint64_t{kSamplesPerSide} * glyph_.width) || !list_by_first_row())
            return false;
        for (int32_t row = 0; row < glyph_.height; ++row) fill_row(row);
        return true;
    }

private:
    // Lists are chained through `next_`. A link is a segment's index plus one, and 0 ends a list.
    using Link = uint32_t;

    bool list_by_first_row() {
        if (!try_allocate(starting_at_row_, glyph_.height) || !try_allocate(next_, segments_.size()) ||
            !active_.try_reserve(segments_.size())) {
            return false;
        }
        for (size_t i = 0; i < segments_.size(); ++i) {
            const auto row = static_cast<size_t>(glyph_.top - top_of(segments_[i]));
            next_[i] = exchange(starting_at_row_[row], static_cast<Link>(i + 1));
        }
        return true;
    }

    void fill_row(int32_t row) {
        const double top = glyph_.top - row;
        size_t kept = 0;
        for (const LineSegment* segment : active_) {
            if (bottom_of(*segment) < top) active_[kept++] = segment;
        }
        active_.truncate(kept);
        for (Link link = starting_at_row_[row]; link != 0; link = next_[link - 1])
            active_.push_back(&segments_[link - 1]);
        if (active_.empty()) return;

        uint8_t* pixels = &glyph_.coverage[static_cast<size_t>(row) * glyph_.width];
        for (int sample_row = 0; sample_row < kSamplesPerSide; ++sample_row) {
            const double y = top - (sample_row + 0.5) * kSampleSpacing;
            for (const LineSegment* segment : active_) note_crossing(*segment, y);
            count_covered_samples(pixels);
        }
        for (int32_t x = 0; x < glyph_.width; ++x)
            pixels[x] = pixels[x] * 255 / (kSamplesPerSide * kSamplesPerSide);
    }

    void note_crossing(const LineSegment& segment, double y) {
        if (y < bottom_of(segment) || y >= top_of(segment)) return;
        const auto& [a, b] = segment;
        const double x = (a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)) * kSamplesPerSide;
        // In these units sample n lies at n + 0.5. The bitmap's margin keeps the index inside the row.
        const double cell = floor(x);
        const double last_sample = x > cell + 0.5 ? cell : cell - 1;
        steps_[static_cast<size_t>(last_sample - double{kSamplesPerSide} * glyph_.left)] +=
            a.y < b.y ? 1 : -1;
    }

    // Leaves the steps zeroed for the next sample row.
    void count_covered_samples(uint8_t* pixels) {
        int32_t winding = 0;
        int32_t* step = steps_.end();
        for (int32_t x = glyph_.width; x-- > 0;) {
            int covered = 0;
            for (int sample = 0; sample < kSamplesPerSide; ++sample) {
                winding += exchange(*--step, 0);
                covered += winding != 0;
            }
            pixels[x] += covered;
        }
    }

    const vector<LineSegment>& segments_;
    GlyphBitmap& glyph_;
    vector<Link> starting_at_row_;
    vector<Link> next_;
    vector<const LineSegment*> active_;  // those that reach into the current row
    vector<int32_t> steps_;              // for each sample, the change of winding just to its right
};

}  // namespace

GlyphBitmap rasterize_outline(const OutlineBuilder& outline, double advance) {
    GlyphBitmap glyph = GlyphBitmap::blank(advance);
    const bool drawn = outline.ok() && !outline.segments().empty() && is_affordable(outline.segments()) &&
                       allocate_box(outline.bounds(), glyph) && Scanner(outline.segments(), glyph).fill();
    if (!drawn) return GlyphBitmap::blank(advance);
    return glyph;
}

void crop_to_ink(GlyphBitmap& glyph) {
    const size_t pitch = glyph.width;
    int32_t left = glyph.width, right = 0, top = glyph.height, bottom = 0;
    for (int32_t y = 0; y < glyph.height; ++y) {
        for (int32_t x = 0; x < glyph.width; ++x) {
            if (glyph.coverage[y * pitch + x] == 0) continue;
            left = min(left, x);
            right = max(right, x + 1);
            top = min(top, y);
            bottom = y + 1;
        }
    }
    if (right == 0) {
        glyph = GlyphBitmap::blank(glyph.advance);
        return;
    }

    glyph.left += left;
    glyph.top -= top;
    glyph.width = right - left;
    glyph.height = bottom - top;
    const size_t width = glyph.width;
    for (int32_t y = 0; y < glyph.height; ++y) {
        memmove(&glyph.coverage[y * width], &glyph.coverage[(top + y) * pitch + left], width);
    }
    glyph.coverage.truncate(width * glyph.height);
}

}  // namespace ek::font
