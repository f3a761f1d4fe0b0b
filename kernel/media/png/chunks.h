// The chunk stream of a PNG file, checked and sorted into what the decoder needs.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::png {

inline constexpr uint64_t kSignature = 0x89504E470D0A1A0A;
inline constexpr size_t kHeaderChunkSize = 13;
inline constexpr size_t kMaxPaletteEntries = 256;

enum class ColorType : uint8_t { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    ColorType colorType = ColorType::kGray;
    bool interlace = false;
};

// 0 for an unknown colour type.
uint32_t bits_per_pixel(const Header& header);

// The spans point into the file.
struct ParsedPng {
    Header header;
    ByteSpan palette;       // red, green and blue of each entry
    ByteSpan transparency;  // a colour key, or an alpha for each of the first palette entries
    vector<ByteSpan> idat;
};

bool parse_chunks(ByteReader file, ParsedPng& out);

}  // namespace ek::png
