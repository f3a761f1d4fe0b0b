// Prints the seconds that it takes to decode the PNG file on standard input, as a program would.
#include <iostream>
#include <iterator>
#include <string>

#include "bench/measure.h"
#include "kernel/media/entry_points.h"
#include "runtime/base/memory.h"

int main() {
    const std::string png(std::istreambuf_iterator<char>(std::cin), {});
    EkBaremetalProgramImageInfo image;
    std::cout << bench::seconds([&] {
        ek_media_png_decode_memory(png.data(), png.size(), &image);
        ek::free(reinterpret_cast<void*>(uintptr_t{image.pixels}));
    });
    return image.pixels == 0;
}
