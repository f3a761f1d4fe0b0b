// Inflation of a zlib stream (RFC 1950 around RFC 1951) whose size is known beforehand.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::png {

uint32_t adler32_bytes(const uint8_t* data, size_t size);

class Inflater {
public:
    // Inflates the stream that the spans make up together. It must give exactly `size` bytes, and is given up
    // as soon as it would give more.
    bool start(span<const ByteSpan> spans, uint64_t size);

    // The next `count` inflated bytes in place, or null.
    const uint8_t* read_exact(size_t count) { return unread_.take(count); }

private:
    Bytes output_;
    ByteReader unread_;
};

}  // namespace ek::png
