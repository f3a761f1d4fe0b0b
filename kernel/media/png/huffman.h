// DEFLATE's canonical Huffman codes.
//
// Short codes, which are nearly all that occur, take one table look-up; the rest are found by walking the
// code lengths. A code may be incomplete or empty: bits that match no symbol fail only when they are met.
#pragma once

#include "kernel/media/png/bit_reader.h"

namespace ek::png {

class HuffmanTable {
public:
    static constexpr size_t kMaxSymbols = 288;
    static constexpr uint32_t kNoSymbol = UINT16_MAX;

    // Takes each symbol's code length, 0 for an unused one. False when the lengths ask for more codes than
    // there are.
    constexpr bool build_huffman_table(const uint8_t* lengths, size_t symbol_count) {
        *this = {};
        for (size_t symbol = 0; symbol < symbol_count; ++symbol) ++counts_[lengths[symbol]];

        uint32_t next_code[kMaxLength + 1] = {};
        uint32_t next_index[kMaxLength + 1] = {};
        for (uint32_t length = 1, code = 0, index = 0; length <= kMaxLength; ++length, code *= 2) {
            next_code[length] = code;
            next_index[length] = index;
            code += counts_[length];
            index += counts_[length];
            if (code > 1u << length) return false;
        }
        for (size_t symbol = 0; symbol < symbol_count; ++symbol) {
            const uint32_t length = lengths[symbol];
            if (length == 0) continue;
            symbols_[next_index[length]++] = symbol;
            if (length <= kLookupBits) add_lookup(symbol, next_code[length]++, length);
        }
        return true;
    }

    // kNoSymbol when the bits match no code. Running out of bits fails the reader.
    uint32_t decode_symbol(BitReader& reader) const {
        const uint32_t bits = reader.peek();
        Match match = lookup_[bits % kLookupSize];
        if (match.length == 0) [[unlikely]] {
            match = find_long_code(bits);
        }
        reader.drop(match.length);
        return match.symbol;
    }

private:
    static constexpr uint32_t kMaxLength = 15;
    static constexpr uint32_t kLookupBits = 10;
    static constexpr uint32_t kLookupSize = 1 << kLookupBits;

    struct Match {
        uint16_t symbol;
        uint16_t length;
    };

    // Codes arrive most significant bit first, so the table is indexed by their mirror image.
    constexpr void add_lookup(uint16_t symbol, uint32_t code, uint16_t length) {
        const uint32_t mirrored = __builtin_bitreverse32(code) >> (32 - length);
        for (uint32_t bits = mirrored; bits < kLookupSize; bits += 1 << length)
            lookup_[bits] = {symbol, length};
    }

    Match find_long_code(uint32_t bits) const {
        uint32_t code = 0, first_code = 0, first_index = 0;
        for (uint16_t length = 1; length <= kMaxLength; ++length, bits >>= 1) {
            code = code << 1 | (bits & 1);
            if (code - first_code < counts_[length])
                return {symbols_[first_index + code - first_code], length};
            first_index += counts_[length];
            first_code = (first_code + counts_[length]) << 1;
        }
        return {kNoSymbol, 0};
    }

    Match lookup_[kLookupSize] = {};
    uint16_t counts_[kMaxLength + 1] = {};  // by code length
    uint16_t symbols_[kMaxSymbols] = {};    // in the order of their codes
};

}  // namespace ek::png
