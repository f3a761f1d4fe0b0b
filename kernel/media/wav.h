// RIFF WAVE files to interleaved signed 16-bit samples.
//
// Reads integer PCM of 8, 16, 24 and 32 bits and floating point of 32 and 64 bits, plain or extensible.
#pragma once

#include "runtime/ek/vector.h"

namespace eskarn::wav {

struct DecodedFile {
    ek::vector<int16_t> samples;
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
};

struct DecodeOptions {
    // 0 keeps the file's channels and 1 averages them. Any other count takes the first channels, and repeats
    // the last one when the file has too few.
    uint16_t targetChannels = 0;
};

// On failure `out` is left as it was.
bool decode(const void* data, size_t size, DecodedFile* out, const DecodeOptions& options);

}  // namespace eskarn::wav
