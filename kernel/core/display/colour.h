// A 24-bit colour.
#pragma once

#include <stdint.h>

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    // From the form 0xRRGGBB.
    static constexpr Rgb from_hex(uint32_t value) {
        return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value)};
    }

    bool operator==(const Rgb&) const = default;
};
