// The boundary between the codecs and programs: plain values in, 32-bit records and heap blocks out.
#include "kernel/media/entry_points.h"

#include "kernel/media/font/font.h"
#include "kernel/media/png/png.h"
#include "kernel/media/wav.h"

namespace {

// The address of a fresh copy, or 0. A record has 32 bits for it, so a block that reaches above 4 GiB is of
// no use to the program.
uint32_t copy_for_program(const void* data, size_t size) {
    constexpr uint64_t kAddressLimit = uint64_t{1} << 32;
    void* block = malloc(size);
    const uint64_t address = reinterpret_cast<uintptr_t>(block);
    if (!block || address + size > kAddressLimit) {
        free(block);
        return 0;
    }
    memcpy(block, data, size);
    return static_cast<uint32_t>(address);
}

bool copyRgbaToProgramImage(const ek::Bytes& rgba, uint32_t width, uint32_t height,
                            EkBaremetalProgramImageInfo* out) {
    if (width == 0 || height == 0) return false;
    const uint32_t pixels = copy_for_program(rgba.data(), rgba.size());
    if (pixels == 0) return false;
    *out = {pixels, static_cast<uint32_t>(rgba.size()), width, height, width * ek::kRgbaBytes};
    return true;
}

void clearImageInfo(EkBaremetalProgramImageInfo* out) {
    if (out) *out = {};
}

void clearPcmInfo(EkBaremetalProgramPcmInfo* out) {
    if (out) *out = {};
}

}  // namespace

uint32_t ek_media_png_decode_memory(const void* data, uint32_t size, EkBaremetalProgramImageInfo* out) {
    clearImageInfo(out);
    ek::png::Image image;
    return out && ek::png::load_memory(static_cast<const uint8_t*>(data), size, image) &&
           copyRgbaToProgramImage(image.rgba, image.width, image.height, out);
}

uint32_t ek_media_wav_decode_memory(const void* data, uint32_t size, uint32_t target_channels,
                                    EkBaremetalProgramPcmInfo* out) {
    clearPcmInfo(out);
    const eskarn::wav::DecodeOptions options = {
        static_cast<uint16_t>(target_channels <= UINT16_MAX ? target_channels : 0)};
    eskarn::wav::DecodedFile sound;
    if (!out || !eskarn::wav::decode(data, size, &sound, options)) return 0;

    const uint32_t count = sound.samples.size();
    const uint32_t bytes = count * sizeof(int16_t);
    const uint32_t samples = copy_for_program(sound.samples.data(), bytes);
    if (samples == 0) return 0;
    *out = {.samples = samples,
            .size = bytes,
            .sampleCount = count,
            .sampleRate = sound.sampleRate,
            .channels = sound.channels,
            .bitsPerSample = 16,
            .frames = count / sound.channels};
    return 1;
}

void* ek_media_ttf_load_memory(const void* data, uint32_t size, float pixel_size) {
    return ek_ttf_font_load_memory(data, size, pixel_size);
}

void ek_media_ttf_resize(void* font, float pixel_size) {
    ek_ttf_font_resize(static_cast<FontHandle*>(font), pixel_size);
}

uint32_t ek_media_ttf_render(void* font, const char* text, int red, int green, int blue, uint32_t alpha,
                             EkBaremetalProgramImageInfo* out) {
    clearImageInfo(out);
    if (!out) return 0;
    const auto image = ek_ttf_font_render(static_cast<FontHandle*>(font), text, red, green, blue, alpha);
    return image && copyRgbaToProgramImage(image->pixels, image->width, image->height, out);
}

void ek_media_ttf_free(void* font) {
    ek_ttf_font_free(static_cast<FontHandle*>(font));
}
