// The pixel formats. Each gets a loop of its own from one template, so the loops hold no decisions.
#include "kernel/media/png/row_converter.h"

namespace ek::png {
namespace {

// Turns one unfiltered row into RGBA pixels of 8 bits a channel, written step bytes apart, so that
// an interlaced pass can fill its places in the full image. convert() chooses by palette and
// depth, convert_depth() by colour type, and convert_samples() does the work for one fixed layout.
// Palette rows go through convert_indices(), the one path that can fail.
constexpr uint8_t kOpaque = 255;

uint8_t to_8_bits(uint8_t sample) {
    return sample;
}

uint8_t to_8_bits(uint16_t sample) {
    // Rounds to the nearest: 128 gives 0 and 129 gives (32895 + 32767) / 65535 = 1.
    return (sample * 255u + 32767) / 65535;
}

}  // namespace

RowConverter::RowConverter(const ParsedPng& png) : png_(png) {
    if (png.header.colorType == ColorType::kPalette) return;
    ByteReader key(png.transparency.data(), png.transparency.size());
    // transparency_fits() has let through 2 bytes for gray or 6 for RGB, so this writes one or
    // three entries, or none without a key.
    for (int32_t* channel = key_; !key.at_end(); ++channel) *channel = key.read_be<uint16_t>();
}

bool RowConverter::convert(const uint8_t* row, size_t count, uint8_t* out, size_t step) const {
    if (png_.header.colorType == ColorType::kPalette) return convert_indices(row, count, out, step);
    if (png_.header.bitDepth == 8) {
        convert_depth<uint8_t>(row, count, out, step);
    } else {
        convert_depth<uint16_t>(row, count, out, step);
    }
    return true;
}

template <class Sample>
void RowConverter::convert_depth(const uint8_t* row, size_t count, uint8_t* out, size_t step) const {
    switch (png_.header.colorType) {
        case ColorType::kGray: return convert_samples<Sample, 1, false>(row, count, out, step);
        case ColorType::kGrayAlpha: return convert_samples<Sample, 1, true>(row, count, out, step);
        case ColorType::kRgb: return convert_samples<Sample, 3, false>(row, count, out, step);
        default: return convert_samples<Sample, 3, true>(row, count, out, step);
    }
}

template <class Sample, size_t kColors, bool kHasAlpha>
void RowConverter::convert_samples(const uint8_t* row, size_t count, uint8_t* out, size_t step) const {
    constexpr size_t kChannels = kColors + kHasAlpha;
    for (size_t i = 0; i < count; ++i, row += kChannels * sizeof(Sample)) {
        Sample samples[kChannels];
        for (size_t c = 0; c < kChannels; ++c) samples[c] = load_be<Sample>(row + c * sizeof(Sample));
        // Compared at full depth, because 16-bit samples that differ from the key may round to the
        // same byte.
        bool is_key = true;
        for (size_t c = 0; c < kColors; ++c) is_key = is_key && samples[c] == key_[c];

        uint8_t* pixel = out + i * step;
        // With one colour the index is always 0, which copies gray into all three.
        for (size_t c = 0; c < 3; ++c) pixel[c] = to_8_bits(samples[c % kColors]);
        pixel[3] = kHasAlpha ? to_8_bits(samples[kChannels - 1]) : is_key ? 0 : kOpaque;
    }
}

bool RowConverter::convert_indices(const uint8_t* row, size_t count, uint8_t* out, size_t step) const {
    const ByteSpan palette = png_.palette;
    const ByteSpan alphas = png_.transparency;
    for (size_t i = 0; i < count; ++i) {
        const size_t index = row[i];
        // The palette's size is a multiple of 3, so an index that passes has all three bytes: with
        // 6 bytes, index 1 passes and index 2 does not.
        if (3 * index >= palette.size()) return false;
        uint8_t* pixel = out + i * step;
        memcpy(pixel, &palette[3 * index], 3);
        pixel[3] = index < alphas.size() ? alphas[index] : kOpaque;
    }
    return true;
}

}  // namespace ek::png
