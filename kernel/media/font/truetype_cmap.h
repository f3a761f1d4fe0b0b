// TrueType's map from Unicode to glyphs: one subtable of format 4 and one of format 12, asked in that order.
#pragma once

#include "kernel/media/font/sfnt.h"

namespace ek::font {

class CharacterMap {
public:
    // False when a subtable of either format is malformed, or when there is none.
    bool load(const TableRecord& cmap);

    // Glyph 0 for a character that the font lacks.
    uint16_t glyph_for(uint32_t code_point) const;

private:
    bool offer_format_4(const ByteReader& subtable, uint16_t encoding);
    bool offer_format_12(const ByteReader& subtable, uint16_t encoding);
    uint16_t look_up_segments(uint32_t code_point) const;
    uint16_t look_up_groups(uint32_t code_point) const;

    ByteReader segments_;  // format 4, from the start of the subtable
    size_t segment_count_ = 0;
    ByteReader groups_;  // format 12, the groups alone
};

}  // namespace ek::font
