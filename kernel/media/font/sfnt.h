// Reading TrueType's tables, whose fields are big-endian.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::font {

// Fonts often state a table's length too tightly, so reads are bounded by the end of the file instead.
struct TableRecord {
    ByteReader bytes;  // from the table's start to the end of the file
    uint32_t length = 0;
};

// Everything from `offset` on; a failed reader when that lies past the end.
inline ByteReader bytes_from(const ByteReader& bytes, uint64_t offset) {
    return bytes.slice(offset, bytes.size() - offset);
}

// Zero for a field that lies past the end.
template <class T>
T field_at(const ByteReader& bytes, uint64_t offset) {
    return bytes.slice(offset, sizeof(T)).read_be<T>();
}

}  // namespace ek::font
