// Finding a glyph's data and following its components.
//
// A few nested composites can name an astronomical number of parts, so a glyph has an allowance of work that
// all its components share.
#include "kernel/media/font/truetype_glyphs.h"

#include "kernel/media/font/truetype_contours.h"

namespace ek::font {
namespace {

// Turns a glyph number into segments of an outline. GlyphTable::load checks the location of every
// glyph against the glyph data, and append relies on that when it goes to a glyph's start. A
// simple glyph is unpacked and drawn by SimpleGlyph; a composite goes to append_composite, which
// calls append again for each part with a combined transform. Both add to the counts in one Job,
// created for each outermost glyph.
constexpr size_t kGlyphHeadSize = 10;

// This also stops a composite that contains itself, directly or through others. The outermost
// glyph has depth 0.
constexpr int kMaxCompositeDepth = 12;
constexpr size_t kMaxComponents = 4096;
// Points that coincide add no segments, so the outline's own limit does not bound them.
constexpr size_t kMaxPoints = 4 * OutlineBuilder::kMaxSegments;

enum ComponentFlag : uint16_t {
    kWordArguments = 0x0001,
    kArgumentsAreOffsets = 0x0002,  // otherwise points to be matched, which is not supported
    kUniformScale = 0x0008,
    kMoreComponents = 0x0020,
    kSeparateScales = 0x0040,
    kFullMatrix = 0x0080,
    kHasInstructions = 0x0100,
    kScaledOffset = 0x0800,
};

AffineTransform read_placement(ByteReader& data, uint16_t flags) {
    const auto read_argument = [&]() -> double {
        return flags & kWordArguments ? data.read_be<int16_t>() : data.read_be<int8_t>();
    };
    // Factors are fixed-point numbers with 14 fractional bits: 0x4000 is 1, 0x2000 is 0.5 and
    // 0xC000 is -1.
    const auto read_factor = [&] { return data.read_be<int16_t>() / 16384.0; };

    // The braces fix the order of evaluation, so x is read before y, as they are stored.
    Point offset = {read_argument(), read_argument()};
    AffineTransform placement;
    if (flags & kUniformScale) {
        placement.xx = placement.yy = read_factor();
    } else if (flags & kSeparateScales) {
        placement.xx = read_factor();
        placement.yy = read_factor();
    } else if (flags & kFullMatrix) {  // stored column by column
        placement.xx = read_factor();
        placement.yx = read_factor();
        placement.xy = read_factor();
        placement.yy = read_factor();
    }
    // The shift is not yet part of the placement, so this applies the factors alone: with a
    // uniform 0.5, an offset of (100, 40) becomes (50, 20).
    if (flags & kScaledOffset) offset = transform_point(placement, offset);
    placement.dx = offset.x;
    placement.dy = offset.y;
    return placement;
}

}  // namespace

// Passed by reference through the whole recursion, so that sibling and nested parts count against
// the same limits.
struct GlyphTable::Job {
    OutlineBuilder& outline;
    size_t components = 0;
    size_t points = 0;
};

bool GlyphTable::load(const TableRecord& glyf, const TableRecord& loca, uint16_t count, bool long_locations) {
    glyf_ = glyf.bytes;
    loca_ = loca.bytes;
    count_ = count;
    long_locations_ = long_locations;
    // One entry more than there are glyphs, because a glyph ends where the next begins. Three
    // glyphs with short locations need 4 * 2 = 8 bytes.
    if (count == 0 || loca_.size() < (count + 1u) * (long_locations ? 4 : 2)) return false;
    // Only the upper bound is checked here; append deals with entries that run backwards.
    for (size_t index = 0; index <= count; ++index) {
        if (location(index) > glyf.length) return false;
    }
    return true;
}

uint32_t GlyphTable::location(size_t index) const {
    // The short form stores half the offset, so an entry of 50 means byte 100.
    return long_locations_ ? field_at<uint32_t>(loca_, 4 * index) : 2 * field_at<uint16_t>(loca_, 2 * index);
}

bool GlyphTable::append_glyph_outline(uint16_t glyph, const AffineTransform& transform,
                                      OutlineBuilder& outline) const {
    Job job = {outline};
    return append(glyph, transform, job, 0);
}

bool GlyphTable::append(uint16_t glyph, const AffineTransform& transform, Job& job, int depth) const {
    if (glyph >= count_) return true;
    const uint32_t start = location(glyph);
    const uint32_t end = location(glyph + 1);
    // Equal locations are normal for a glyph without ink, such as a space. Locations in descending
    // order are treated the same way.
    if (end <= start) return true;

    ByteReader data = bytes_from(glyf_, start);
    const int16_t contour_count = data.read_be<int16_t>();
    if (!data.seek(kGlyphHeadSize)) return false;
    if (contour_count < 0) return append_composite(data, end - start, transform, job, depth);
    if (contour_count == 0) return true;

    SimpleGlyph simple;
    if (!simple.read(data, contour_count)) return false;
    // Counted before drawing, so the glyph that exceeds the limit adds nothing. Parts drawn
    // earlier remain in the outline when this fails.
    job.points += simple.point_count();
    return job.points <= kMaxPoints && simple.draw(transform, job.outline);
}

bool GlyphTable::append_composite(ByteReader data, size_t length, const AffineTransform& transform, Job& job,
                                  int depth) const {
    if (depth >= kMaxCompositeDepth) return false;
    uint16_t flags;
    do {
        // The reader runs on past this glyph, so its own length has to stop a list of components
        // that never ends. Positions count from the glyph's start.
        if (data.position() >= length || ++job.components > kMaxComponents) return false;
        flags = data.read_be<uint16_t>();
        const uint16_t component = data.read_be<uint16_t>();
        const AffineTransform placement = read_placement(data, flags);
        if (!data.ok() || !(flags & kArgumentsAreOffsets)) return false;
        if (!append(component, compose(transform, placement), job, depth + 1)) return false;
    } while (flags & kMoreComponents);
    // Instructions follow the last component, and it is that component's flags that are tested
    // here.
    return !(flags & kHasInstructions) || data.skip(data.read_be<uint16_t>());
}

}  // namespace ek::font
