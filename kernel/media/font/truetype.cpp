// TrueType's table directory and metrics.
#include "kernel/media/font/truetype.h"

#include "kernel/media/font/rasterizer.h"

namespace ek::font {
namespace {

// Sizes and field offsets of the fixed tables.
constexpr size_t kHeadSize = 54, kHeadUnitsPerEm = 18, kHeadLocationFormat = 50;
constexpr size_t kHheaSize = 36, kHheaAscender = 4, kHheaDescender = 6, kHheaLineGap = 8,
                 kHheaMetricCount = 34;
constexpr size_t kMaxpGlyphCount = 4;

struct Tables {
    TableRecord cmap, glyf, loca, head, hhea, hmtx, maxp;
};

constexpr struct {
    uint32_t name;
    TableRecord Tables::*record;
} kRequiredTables[] = {
    {tag("cmap"), &Tables::cmap}, {tag("glyf"), &Tables::glyf}, {tag("loca"), &Tables::loca},
    {tag("head"), &Tables::head}, {tag("hhea"), &Tables::hhea}, {tag("hmtx"), &Tables::hmtx},
    {tag("maxp"), &Tables::maxp},
};

// Every table must lie inside the file, needed or not. Of two with one name the later counts.
bool read_directory(ByteReader file, Tables& tables) {
    file.skip(4);  // version
    const uint16_t count = file.read_be<uint16_t>();
    file.skip(6);  // hints for a binary search
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t name = read_tag(file);
        file.skip(4);  // checksum
        const uint32_t offset = file.read_be<uint32_t>();
        const uint32_t length = file.read_be<uint32_t>();
        if (!file.slice(offset, length).ok()) return false;
        for (const auto& table : kRequiredTables) {
            if (table.name == name) tables.*table.record = {bytes_from(file, offset), length};
        }
    }
    for (const auto& table : kRequiredTables) {
        if (!(tables.*table.record).bytes.data()) return false;
    }
    return true;
}

}  // namespace

bool TrueTypeBackend::recognizes(ByteSpan bytes) {
    const uint32_t version = field_at<uint32_t>({bytes.data(), bytes.size()}, 0);
    return version == 0x00010000 || version == tag("true");
}

bool TrueTypeBackend::load(ByteSpan bytes) {
    Tables tables;
    if (!recognizes(bytes) || !try_append(data_, bytes) ||
        !read_directory({data_.data(), data_.size()}, tables))
        return false;
    hmtx_ = tables.hmtx.bytes;
    const uint16_t glyph_count = field_at<uint16_t>(tables.maxp.bytes, kMaxpGlyphCount);
    const bool long_locations = field_at<uint16_t>(tables.head.bytes, kHeadLocationFormat) != 0;
    return read_metrics(tables.head.bytes, tables.hhea.bytes) &&
           glyphs_.load(tables.glyf, tables.loca, glyph_count, long_locations) &&
           characters_.load(tables.cmap);
}

bool TrueTypeBackend::read_metrics(const ByteReader& head, const ByteReader& hhea) {
    units_per_em_ = field_at<uint16_t>(head, kHeadUnitsPerEm);
    ascender_ = field_at<int16_t>(hhea, kHheaAscender);
    descender_ = field_at<int16_t>(hhea, kHheaDescender);
    line_gap_ = field_at<int16_t>(hhea, kHheaLineGap);
    full_metric_count_ = field_at<uint16_t>(hhea, kHheaMetricCount);
    return head.size() >= kHeadSize && hhea.size() >= kHheaSize && units_per_em_ != 0 &&
           full_metric_count_ != 0;
}

// The first glyphs have an advance and a side bearing each; the rest have only a bearing and share the last
// advance.
bool TrueTypeBackend::read_advance(uint16_t glyph, uint16_t& out) const {
    const size_t full_records = min<size_t>(glyph + 1, full_metric_count_);
    const size_t short_records = glyph + 1 - full_records;
    out = field_at<uint16_t>(hmtx_, 4 * (full_records - 1));
    return 4 * full_records + 2 * short_records <= hmtx_.size();
}

GlyphBitmap TrueTypeBackend::rasterize(uint32_t code_point, double scale) const {
    const uint16_t glyph = characters_.glyph_for(code_point);
    uint16_t advance;
    if (!read_advance(glyph < glyphs_.count() ? glyph : 0, advance))
        return GlyphBitmap::blank(units_per_em_ * scale);

    OutlineBuilder outline;
    if (!glyphs_.append_glyph_outline(glyph, {.xx = scale, .yy = scale}, outline))
        return GlyphBitmap::blank(advance * scale);
    return rasterize_outline(outline, advance * scale);
}

}  // namespace ek::font
