// What every decoder shares: buffers whose allocation may fail, and four-letter tags.
//
// Any size here may come from a hostile file, so nothing grows through an operation that halts on failure.
#pragma once

#include "runtime/base/byte_cursor.h"
#include "runtime/base/checked.h"
#include "runtime/ek/span.h"
#include "runtime/ek/vector.h"

namespace ek {

using Bytes = vector<uint8_t>;
using ByteSpan = span<const uint8_t>;

// Makes `items` hold `count` zeroed elements; the count may be more than this machine can address.
template <class T>
[[nodiscard]] bool try_allocate(vector<T>& items, uint64_t count) noexcept {
    items.clear();
    return count == static_cast<size_t>(count) && items.try_resize(static_cast<size_t>(count));
}

[[nodiscard]] inline bool try_append(Bytes& bytes, ByteSpan more) noexcept {
    ByteWriter writer(bytes);
    writer.write_bytes(more.data(), more.size());
    return writer.ok();
}

// Programs are told the size of a block in 32 bits, so no decoder makes a larger one.
inline constexpr uint64_t kMaxResultBytes = UINT32_MAX;
inline constexpr uint32_t kRgbaBytes = 4;

constexpr bool rgba_image_fits(uint64_t width, uint64_t height) noexcept {
    return height == 0 || width <= kMaxResultBytes / kRgbaBytes / height;
}

constexpr uint32_t tag(const char (&letters)[5]) noexcept {
    return letters[0] << 24 | letters[1] << 16 | letters[2] << 8 | letters[3];
}

inline uint32_t read_tag(ByteReader& reader) noexcept {
    return reader.read_be<uint32_t>();
}

}  // namespace ek
