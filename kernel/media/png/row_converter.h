// Unfiltered PNG rows of any supported format to RGBA.
#pragma once

#include "kernel/media/png/chunks.h"

namespace ek::png {

class RowConverter {
public:
    explicit RowConverter(const ParsedPng& png);

    // Writes `count` pixels, `step` bytes apart. False for a palette index that has no entry.
    bool convert(const uint8_t* row, size_t count, uint8_t* out, size_t step) const;

private:
    template <class Sample>
    void convert_depth(const uint8_t* row, size_t count, uint8_t* out, size_t step) const;
    template <class Sample, size_t kColors, bool kHasAlpha>
    void convert_samples(const uint8_t* row, size_t count, uint8_t* out, size_t step) const;
    bool convert_indices(const uint8_t* row, size_t count, uint8_t* out, size_t step) const;

    const ParsedPng& png_;
    int32_t key_[3] = {-1, -1, -1};  // the transparent colour; no sample equals -1
};

}  // namespace ek::png
