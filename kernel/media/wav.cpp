// The WAV decoder. Every sample passes through a double between -1 and 1.
#include "kernel/media/wav.h"

#include "kernel/media/bytes.h"
#include "runtime/base/math.h"

namespace eskarn::wav {
namespace detail {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
};

// An extensible format names the real tag at the start of its sub-format GUID.
bool resolveFormatTag(uint16_t* tag, ek::ByteReader chunk) {
    constexpr size_t kExtensionSizeOffset = 16;
    constexpr size_t kSubFormatOffset = 24;
    constexpr size_t kExtensionSize = 22;
    constexpr size_t kExtensibleChunkSize = 40;
    if (*tag != kTagExtensible) return true;
    chunk.seek(kExtensionSizeOffset);
    if (chunk.size() < kExtensibleChunkSize || chunk.read_le<uint16_t>() < kExtensionSize) return false;
    chunk.seek(kSubFormatOffset);
    *tag = chunk.read_le<uint16_t>();
    return true;
}

bool isSupportedFormat(uint16_t tag, uint16_t bits) {
    if (tag == kTagPcm) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return tag == kTagFloat && (bits == 32 || bits == 64);
}

bool readFormat(ek::ByteReader chunk, Format& format) {
    format.tag = chunk.read_le<uint16_t>();
    format.channels = chunk.read_le<uint16_t>();
    format.sampleRate = chunk.read_le<uint32_t>();
    chunk.skip(6);  // byte rate and block alignment, which follow from the rest
    format.bits = chunk.read_le<uint16_t>();
    return chunk.ok() && resolveFormatTag(&format.tag, chunk) && isSupportedFormat(format.tag, format.bits);
}

// The last format chunk and the first data chunk count.
bool readChunks(ek::ByteReader file, Format& format, ek::ByteReader& sampleData) {
    constexpr size_t kChunkHeadSize = 8;
    if (ek::read_tag(file) != ek::tag("RIFF") || !file.skip(4) || ek::read_tag(file) != ek::tag("WAVE"))
        return false;
    while (file.remaining() >= kChunkHeadSize) {
        const uint32_t id = ek::read_tag(file);
        const uint32_t length = file.read_le<uint32_t>();
        const ek::ByteReader chunk = file.slice(file.position(), length);
        if (!file.skip(length)) return false;
        if (id == ek::tag("fmt ") && !readFormat(chunk, format)) return false;
        if (id == ek::tag("data") && !sampleData.data()) sampleData = chunk;
        file.skip(length % 2);  // the padding may be missing at the very end
    }
    return format.channels != 0 && format.sampleRate != 0;
}

double readSampleAsFloat(const uint8_t* sample, uint16_t tag, uint16_t bits) {
    if (tag == kTagFloat) {
        const double value = bits == 32 ? ek::load_le<float>(sample) : ek::load_le<double>(sample);
        return isnan(value) ? 0 : ek::clamp(value, -1.0, 1.0);
    }
    switch (bits) {
        case 8: return (sample[0] - 128) * 0x1p-7;
        case 16: return ek::load_le<int16_t>(sample) * 0x1p-15;
        case 24: return (ek::load_le<int16_t>(sample + 1) * 256 + sample[0]) * 0x1p-23;
        default: return ek::load_le<int32_t>(sample) * 0x1p-31;
    }
}

// Each half of the range is scaled to its own end, so both -1 and 1 are reached.
int16_t floatToS16(double value) {
    return static_cast<int16_t>(round(ek::clamp(value, -1.0, 1.0) * (value < 0 ? 32768 : 32767)));
}

void convertFrame(const uint8_t* frame, const Format& format, uint32_t targetChannels, int16_t* out) {
    const auto sample = [&](uint32_t channel) {
        return readSampleAsFloat(frame + channel * (format.bits / 8), format.tag, format.bits);
    };
    if (targetChannels == 1) {
        double sum = 0;
        for (uint32_t channel = 0; channel < format.channels; ++channel) sum += sample(channel);
        out[0] = floatToS16(sum / format.channels);
        return;
    }
    for (uint32_t channel = 0; channel < targetChannels; ++channel) {
        out[channel] = channel < format.channels ? floatToS16(sample(channel)) : out[channel - 1];
    }
}

}  // namespace
}  // namespace detail

bool decode(const void* data, size_t size, DecodedFile* out, const DecodeOptions& options) {
    detail::Format format;
    ek::ByteReader sampleData;
    if (!data || !out || !detail::readChunks({data, size}, format, sampleData)) return false;

    const uint32_t frameSize = format.channels * (format.bits / 8);
    const size_t frames = sampleData.size() / frameSize;
    const uint16_t channels = options.targetChannels != 0 ? options.targetChannels : format.channels;
    const uint64_t count = uint64_t{frames} * channels;
    ek::vector<int16_t> samples;
    if (count == 0 || count > ek::kMaxResultBytes / sizeof(int16_t) || !ek::try_allocate(samples, count))
        return false;

    for (size_t frame = 0; frame < frames; ++frame) {
        detail::convertFrame(sampleData.take(frameSize), format, channels, &samples[frame * channels]);
    }
    *out = {ek::move(samples), format.sampleRate, channels};
    return true;
}

}  // namespace eskarn::wav
