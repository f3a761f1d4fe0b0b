// CRC-32, four bytes at a step.
#include "runtime/base/crc32.h"

#include "runtime/base/byte_cursor.h"

namespace ek {
namespace {

// after[n][b] is the remainder of byte b followed by n zero bytes.
struct Remainders {
    uint32_t after[4][256] = {};

    constexpr Remainders() {
        constexpr uint32_t kPolynomial = 0xEDB88320;
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t remainder = byte;
            // `remainder` is not reset between tables: each table goes on from the one before,
            // which adds one more zero byte.
            for (auto& table : after) {
                for (int bit = 0; bit < 8; ++bit) remainder = remainder >> 1 ^ (remainder & 1) * kPolynomial;
                table[byte] = remainder;
            }
        }
    }
};

constexpr Remainders kRemainders;

}  // namespace

uint32_t crc32(const void* data, size_t size, uint32_t so_far) noexcept {
    const auto& after = kRemainders.after;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Undoes the inversion of the earlier result, so pieces chain; 0 becomes the all-ones start
    // value.
    uint32_t crc = ~so_far;
    for (; size >= 4; size -= 4, bytes += 4) {
        crc ^= load_le<uint32_t>(bytes);
        // The first byte in memory sits in the low bits and has three more bytes after it, hence
        // after[3]; the last has none and takes after[0].
        crc = after[3][crc & 0xFF] ^ after[2][crc >> 8 & 0xFF] ^ after[1][crc >> 16 & 0xFF] ^
              after[0][crc >> 24];
    }
    for (; size > 0; --size) crc = after[0][(crc ^ *bytes++) & 0xFF] ^ crc >> 8;
    return ~crc;
}

}  // namespace ek
