// The media fields that take a path. They decode the volume's own copy of the file, in place.
#include "kernel/media/entry_points.h"
#include "kernel/storage/filesystem.h"

namespace {

// A file that cannot be had is no bytes at all, which every decoder refuses in its usual way.
struct FileBytes {
    explicit FileBytes(const char* path) {
        const uint8_t* bytes;
        uint64_t count;
        if (!path || !fs_read_file(path, &bytes, &count) || count > UINT32_MAX) return;
        data = bytes;
        size = static_cast<uint32_t>(count);
    }

    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

}  // namespace

uint32_t ek_kernel_program_png_decode_file(const char* path, EkBaremetalProgramImageInfo* out) {
    const FileBytes file(path);
    return ek_media_png_decode_memory(file.data, file.size, out);
}

uint32_t ek_kernel_program_wav_decode_file(const char* path, uint32_t target_channels,
                                           EkBaremetalProgramPcmInfo* out) {
    const FileBytes file(path);
    return ek_media_wav_decode_memory(file.data, file.size, target_channels, out);
}

void* ek_kernel_program_ttf_load_file(const char* path, float pixel_size) {
    const FileBytes file(path);
    return ek_media_ttf_load_memory(file.data, file.size, pixel_size);
}
