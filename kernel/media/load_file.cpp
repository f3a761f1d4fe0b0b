// Loading images and fonts through the runtime's file functions, for users of the library that have those.
#include "kernel/media/font/font.h"
#include "kernel/media/png/png.h"
#include "runtime/base/file.h"

namespace {

// Empty when the file cannot be read.
struct WholeFile {
    explicit WholeFile(const char* path) { ekfs_read_entire_file(path, &data, &size); }
    ~WholeFile() { free(data); }

    void* data = nullptr;
    size_t size = 0;
};

}  // namespace

bool ek::png::load_file(const char* path, Image& out) {
    const WholeFile file(path);
    return load_memory(static_cast<const uint8_t*>(file.data), file.size, out);
}

FontHandle* ek_ttf_font_load(const char* path, float pixel_size) {
    const WholeFile file(path);
    return ek_ttf_font_load_memory(file.data, file.size, pixel_size);
}
