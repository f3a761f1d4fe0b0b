// Buffers whose size comes from a disk. Such a size may be anything, so allocating it may fail.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/ek/utility.h"
#include "runtime/ek/vector.h"

using ByteBuffer = ek::vector<uint8_t>;

constexpr uint64_t divide_rounding_up(uint64_t amount, uint64_t unit) {
    return (amount + unit - 1) / unit;
}

// Replaces the contents with `count` zeroed elements.
template <typename T>
[[nodiscard]] bool try_allocate(ek::vector<T>& buffer, uint64_t count) {
    buffer.clear();
    return count <= SIZE_MAX / sizeof(T) && buffer.try_resize(static_cast<size_t>(count));
}
