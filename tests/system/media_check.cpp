// A program that decodes /image.png and /sound.wav and renders text with /font.ttf, by path and from memory,
// and logs a checksum of each result.
#include "runtime/base/crc32.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/media_records.h"
#include "runtime/base/program_api.h"

namespace {

using Api = ProgramApiTable;

template <class Result = uint32_t, class... Arguments>
Result call(uint32_t Api::*field, Arguments... arguments) {
    return ek_program_api_call<Result>(field, arguments...);
}

void* pointer(uint32_t address) {
    return reinterpret_cast<void*>(uintptr_t{address});
}

void report(const char* what, uint32_t result, uint32_t block, uint32_t size, uint32_t first,
            uint32_t second) {
    char line[80];
    snprintf(line, sizeof line, "%s %u %u %u %u", what, result, first, second,
             ek::crc32(pointer(block), size));
    call(&Api::log_line, line);
    call<void>(&Api::release, pointer(block));
}

template <class... Arguments>
void report_image(const char* what, uint32_t Api::*field, Arguments... arguments) {
    EkBaremetalProgramImageInfo image = {1, 1, 1, 1, 1};
    const uint32_t result = call(field, arguments..., &image);
    report(what, result, image.pixels, image.size, image.width, image.height);
}

template <class... Arguments>
void report_sound(uint32_t Api::*field, Arguments... arguments) {
    EkBaremetalProgramPcmInfo pcm = {1, 1, 1, 1, 1, 1, 1};
    const uint32_t result = call(field, arguments..., 2u, &pcm);
    report("wav", result, pcm.samples, pcm.size, pcm.sampleRate, pcm.frames);
}

void report_text(void* font) {
    call<void>(&Api::ttf_resize, font, 23.5f);
    report_image("text", &Api::ttf_render, font, "Kelmora\nçà et là", 10, 20, 30, 200u);
    call<void>(&Api::ttf_free, font);
}

EkapStatInfo stat(const char* path) {
    EkapStatInfo info = {};
    call(&Api::stat_file, path, &info);
    return info;
}

void use_every_field() {
    const EkapStatInfo png = stat("image.png"), wav = stat("sound.wav"), ttf = stat("font.ttf");
    report_image("png", &Api::png_decode_file, "image.png");
    report_image("png", &Api::png_decode_memory, pointer(png.address), png.size);
    report_image("png", &Api::png_decode_file, "missing.png");
    report_sound(&Api::wav_decode_file, "sound.wav");
    report_sound(&Api::wav_decode_memory, pointer(wav.address), wav.size);
    report_sound(&Api::wav_decode_file, "image.png");
    report_text(call<void*>(&Api::ttf_load_file, "font.ttf", 9.0f));
    report_text(call<void*>(&Api::ttf_load_memory, pointer(ttf.address), ttf.size, 9.0f));
    report_text(call<void*>(&Api::ttf_load_file, "sound.wav", 9.0f));
}

// Takes all the free memory that begins below an address, for as long as it lives.
class Hoard {
public:
    explicit Hoard(uint64_t limit) {
        for (size_t size = size_t{1} << 30; size >= 16; size /= 2) {
            while (take(size, limit)) bytes_ += size;
        }
    }

    ~Hoard() {
        while (void** block = last_) {
            last_ = static_cast<void**>(*block);
            call<void>(&Api::release, block);
        }
    }

    uint64_t bytes() const { return bytes_; }

private:
    bool take(size_t size, uint64_t limit) {
        void** block = call<void**>(&Api::allocate, size);
        if (!block || reinterpret_cast<uintptr_t>(block) >= limit) {
            call<void>(&Api::release, block);
            return false;
        }
        *block = last_;
        last_ = block;
        return true;
    }

    void** last_ = nullptr;
    uint64_t bytes_ = 0;
};

}  // namespace

// Returns the number of bytes that were lost.
extern "C" uint32_t media_check_main() {
    const uint64_t free_before = Hoard(UINT64_MAX).bytes();
    use_every_field();
    {
        const Hoard low_memory(uint64_t{1} << 32);
        report_image("png without low memory", &Api::png_decode_file, "image.png");
    }
    return free_before - Hoard(UINT64_MAX).bytes();
}
