// Choosing the character map's subtables and searching them.
#include "kernel/media/font/truetype_cmap.h"

namespace ek::font {
namespace {

// Picks at most one format 4 and one format 12 subtable from a font's character map and looks code
// points up in them. CharacterMap::load walks the encoding records and passes each candidate to an
// offer method, which checks its size and decides whether it replaces the one already held. A
// lookup tries the segments first and turns to the groups only when they give glyph 0. Until a
// subtable has been accepted both searches come up empty.
constexpr uint16_t kPlatformUnicode = 0;
constexpr uint16_t kPlatformWindows = 3;

// These win over a subtable that was found earlier.
constexpr uint16_t kEncodingBasicPlane = 1;
constexpr uint16_t kEncodingUnicodeFull = 4;
constexpr uint16_t kEncodingWindowsFull = 10;

// Format 4 has four arrays with one 16-bit entry for each segment, and two spare bytes after the first.
constexpr size_t kEndCodesOffset = 14;
// Format 12 also has 16 bytes before its first group. In format 4, array k starts at 16 + 2 * k *
// segment_count_ for k of 1 and above, the spare bytes being included in the 16.
constexpr size_t kSubtableHeadSize = 16;
// Numbering starts at 1 because array 0, the end codes, lies before the spare bytes and has its
// own offset.
enum SegmentArray { kStartCodes = 1, kDeltas, kRangeOffsets, kSegmentArrays };

// Three 32-bit values: first code point, last code point, and the glyph of the first.
constexpr size_t kGroupSize = 12;

}  // namespace

bool CharacterMap::load(const TableRecord& cmap) {
    ByteReader records = cmap.bytes;
    records.skip(2);  // version
    for (uint16_t count = records.read_be<uint16_t>(); count > 0; --count) {
        const uint16_t platform = records.read_be<uint16_t>();
        const uint16_t encoding = records.read_be<uint16_t>();
        const uint32_t offset = records.read_be<uint32_t>();
        if (!records.ok()) return false;
        // A record that is passed over here does not fail the font; only a malformed subtable of
        // format 4 or 12 does.
        if (offset >= cmap.length || (platform != kPlatformUnicode && platform != kPlatformWindows)) continue;

        const ByteReader subtable = bytes_from(cmap.bytes, offset);
        const uint16_t format = field_at<uint16_t>(subtable, 0);
        if (format == 4 && !offer_format_4(subtable, encoding)) return false;
        if (format == 12 && !offer_format_12(subtable, encoding)) return false;
    }
    return segment_count_ != 0 || groups_.size() != 0;
}

bool CharacterMap::offer_format_4(const ByteReader& subtable, uint16_t encoding) {
    const size_t length = field_at<uint16_t>(subtable, 2);
    const size_t array_size = field_at<uint16_t>(subtable, 6);
    // array_size is the length of one array in bytes, so it must be even. Three segments give 6,
    // and the subtable then needs at least 16 + 4 * 6 = 40 bytes.
    if (length > subtable.size() || array_size == 0 || array_size % 2 != 0 ||
        kSubtableHeadSize + kSegmentArrays * array_size > length) {
        return false;
    }
    if (segment_count_ == 0 || encoding == kEncodingBasicPlane) {
        segments_ = subtable;
        segment_count_ = array_size / 2;
    }
    return true;
}

bool CharacterMap::offer_format_12(const ByteReader& subtable, uint16_t encoding) {
    const uint32_t length = field_at<uint32_t>(subtable, 4);
    // Held in 64 bits so that multiplying a huge count by the group size cannot wrap round to a
    // small number.
    const uint64_t group_count = field_at<uint32_t>(subtable, 12);
    // Cutting to the stated length first keeps the groups inside this subtable, not merely inside
    // the table.
    const ByteReader groups = subtable.slice(0, length).slice(kSubtableHeadSize, group_count * kGroupSize);
    if (!groups.ok()) return false;
    if (groups_.size() == 0 || encoding == kEncodingUnicodeFull || encoding == kEncodingWindowsFull)
        groups_ = groups;
    return true;
}

uint16_t CharacterMap::glyph_for(uint32_t code_point) const {
    const uint16_t glyph = look_up_segments(code_point);
    return glyph != 0 ? glyph : look_up_groups(code_point);
}

uint16_t CharacterMap::look_up_segments(uint32_t code_point) const {
    size_t segment = 0;
    // Finds the first segment that ends at or after the character, which relies on ascending end
    // codes. A code point above 0xFFFF passes every segment and is left to the groups.
    while (segment < segment_count_ &&
           field_at<uint16_t>(segments_, kEndCodesOffset + 2 * segment) < code_point)
        ++segment;
    if (segment == segment_count_) return 0;

    const auto entry = [&](SegmentArray array) {
        // With 3 segments, the delta of segment 1 is at 16 + 2 * (2 * 3 + 1) = 30.
        return kSubtableHeadSize + 2 * (array * segment_count_ + segment);
    };
    const uint16_t start = field_at<uint16_t>(segments_, entry(kStartCodes));
    const uint16_t delta = field_at<uint16_t>(segments_, entry(kDeltas));
    const uint16_t range_offset = field_at<uint16_t>(segments_, entry(kRangeOffsets));
    // The character falls in the gap before this segment.
    if (start > code_point) return 0;
    // The sum is cut to 16 bits, which lets a delta act as a negative number: 0x41 + 0xFFE3 =
    // 0x10024 becomes glyph 0x24.
    if (range_offset == 0) return code_point + delta;

    // The offset counts from the place where it is itself stored.
    const uint16_t listed =
        field_at<uint16_t>(segments_, entry(kRangeOffsets) + range_offset + 2 * (code_point - start));
    // A listed 0 means a missing glyph, so the delta must not turn it into a real one.
    return listed != 0 ? listed + delta : 0;
}

uint16_t CharacterMap::look_up_groups(uint32_t code_point) const {
    // Binary search over the half-open range from low to high; it needs groups that are sorted and
    // do not overlap.
    for (size_t low = 0, high = groups_.size() / kGroupSize; low < high;) {
        const size_t middle = low + (high - low) / 2;
        ByteReader group = groups_.slice(middle * kGroupSize, kGroupSize);
        const uint32_t start = group.read_be<uint32_t>();
        const uint32_t end = group.read_be<uint32_t>();
        if (code_point < start) {
            high = middle;
        } else if (code_point > end) {
            low = middle + 1;
        } else {
            // If a group starts at 0x1F600 with glyph 500, then 0x1F603 gives 503.
            return group.read_be<uint32_t>() + (code_point - start);
        }
    }
    return 0;
}

}  // namespace ek::font
