// Fuzzes the font back ends, the rasterizer and the layout. The seeds decide which back end a run explores.
#include "kernel/media/entry_points.h"
#include "tests/fuzz/media/small_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SmallHeap heap;
    void* font = ek_media_ttf_load_memory(data, size, 1);
    for (float pixel_size : {12.5f, 3e9f}) {
        EkBaremetalProgramImageInfo image;
        ek_media_ttf_resize(font, pixel_size);
        ek_media_ttf_render(font, "ABA\n\U0001F600", 1, 2, 3, 255, &image);
        heap.release(image.pixels);
    }
    ek_media_ttf_free(font);
    return 0;
}
