// DEFLATE's bit order: least significant bit of each byte first.
//
// Like ByteReader, it fails for good at the end of the data and gives zeros from then on.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::png {

class BitReader {
public:
    explicit BitReader(ByteReader bytes) : bytes_(bytes) {}

    bool ok() const { return bytes_.ok(); }

    // At least 16 bits, padded with zeros at the end of the data.
    uint32_t peek() {
        if (count_ < 16) refill();
        return static_cast<uint32_t>(buffer_);
    }

    void drop(uint32_t count) {
        if (count > count_) return fail();
        buffer_ >>= count;
        count_ -= count;
    }

    // Up to 16 bits.
    uint32_t read_bits(uint32_t count) {
        const uint32_t value = peek() & ((1u << count) - 1);
        drop(count);
        return value;
    }

    void fail() {
        bytes_.fail();
        buffer_ = 0;
        count_ = 0;
    }

    // Drops what is left of the current byte, and lends out the bytes that follow.
    ByteReader& whole_bytes() {
        bytes_.seek(bytes_.position() - count_ / 8);
        buffer_ = 0;
        count_ = 0;
        return bytes_;
    }

private:
    void refill() {
        constexpr uint32_t kBatchBytes = 6;
        if (bytes_.remaining() >= sizeof buffer_) {
            const uint64_t batch = load_le<uint64_t>(bytes_.take(kBatchBytes)) << 16 >> 16;
            buffer_ |= batch << count_;
            count_ += 8 * kBatchBytes;
            return;
        }
        for (; count_ < 16 && !bytes_.at_end(); count_ += 8) buffer_ |= uint64_t{bytes_.read_u8()} << count_;
    }

    ByteReader bytes_;
    uint64_t buffer_ = 0;
    uint32_t count_ = 0;
};

}  // namespace ek::png
