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

// False when the font has no such table. Of two with one name the later counts. Every table in the directory
// must lie inside the file, needed or not.
bool assign_table(ByteReader file, uint32_t wanted, TableRecord& out) {
    file.skip(4);  // version
    const uint16_t count = file.read_be<uint16_t>();
    file.skip(6);  // hints for a binary search
    bool found = false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t name = read_tag(file);
        file.skip(4);  // checksum
        const uint32_t offset = file.read_be<uint32_t>();
        const uint32_t length = file.read_be<uint32_t>();
        if (!file.slice(offset, length).ok()) return false;
        if (name != wanted) continue;
        out = {bytes_from(file, offset), length};
        found = true;
    }
    return found;
}

}  // namespace

bool TrueTypeBackend::recognizes(ByteSpan bytes) {
    const uint32_t version = field_at<uint32_t>({bytes.data(), bytes.size()}, 0);
    return version == 0x00010000 || version == tag("true");
}

bool TrueTypeBackend::load(ByteSpan bytes) {
    if (!recognizes(bytes) || !try_append(data_, bytes)) return false;
    const auto assign = [this](const char(&name)[5], TableRecord& table) {
        return assign_table({data_.data(), data_.size()}, tag(name), table);
    };
    TableRecord cmap, glyf, loca, head, hhea, hmtx, maxp;
    if (!assign("cmap", cmap) || !assign("glyf", glyf) || !assign("loca", loca) || !assign("head", head) ||
        !assign("hhea", hhea) || !assign("hmtx", hmtx) || !assign("maxp", maxp)) {
        return false;
    }
    hmtx_ = hmtx.bytes;
    const uint16_t num_glyphs = field_at<uint16_t>(maxp.bytes, kMaxpGlyphCount);
    const bool long_locations = field_at<uint16_t>(head.bytes, kHeadLocationFormat) != 0;
    return read_metrics(head.bytes, hhea.bytes) && glyphs_.load(glyf, loca, num_glyphs, long_locations) &&
           characters_.load(cmap);
}

bool TrueTypeBackend::read_metrics(const ByteReader& head, const ByteReader& hhea) {
    units_per_em_ = field_at<uint16_t>(head, kHeadUnitsPerEm);
    ascender_ = field_at<int16_t>(hhea, kHheaAscender);
    descender_ = field_at<int16_t>(hhea, kHheaDescender);
    line_gap_ = field_at<int16_t>(hhea, kHheaLineGap);
    number_of_h_metrics_ = field_at<uint16_t>(hhea, kHheaMetricCount);
    return head.size() >= kHeadSize && hhea.size() >= kHheaSize && units_per_em_ != 0 &&
           number_of_h_metrics_ != 0;
}

// The first glyphs have an advance and a side bearing each; the rest have only a bearing and share the last
// advance.
bool TrueTypeBackend::read_advance(uint16_t glyph, uint16_t& out) const {
    const size_t full_records = min<size_t>(glyph + 1, number_of_h_metrics_);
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
