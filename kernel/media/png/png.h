// PNG files to and from 8-bit RGBA images.
//
// Reads gray and RGB, with or without alpha, at 8 or 16 bits, and palette images at 8 bits; interlaced or
// not.
#pragma once

#include "kernel/media/bytes.h"

namespace ek::png {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes rgba;  // top row first, without padding
};

// On failure `out` is empty.
bool load_memory(const uint8_t* data, size_t size, Image& out);
bool load_file(const char* path, Image& out);

// Writes without compression. A failed write may leave a truncated file.
bool save_rgba8_file(const char* path, const uint8_t* rgba, int width, int height);

}  // namespace ek::png
