// Fuzzes the PNG decoder and its inflater. Checksums are repaired first, or no mutation would get past them.
#include "kernel/media/entry_points.h"
#include "kernel/media/png/inflater.h"
#include "runtime/base/crc32.h"
#include "tests/fuzz/media/small_heap.h"

namespace {

// Only for a stream of one stored block, whose content can be seen without inflating it.
void repair_adler32(uint8_t* stream, size_t size) {
    constexpr size_t kHead = 7, kTrailer = 4;
    if (size < kHead + kTrailer || stream[2] != 1) return;
    ek::store_be(stream + size - kTrailer, ek::png::adler32_bytes(stream + kHead, size - kHead - kTrailer));
}

void repair_checksums(ek::Bytes& png) {
    ek::ByteReader chunks(png.data(), png.size());
    chunks.skip(8);
    for (;;) {
        const uint32_t length = chunks.read_be<uint32_t>();
        uint8_t* type = png.data() + chunks.position();
        if (!chunks.skip(uint64_t{length} + 8)) return;
        if (ek::load_be<uint32_t>(type) == ek::tag("IDAT")) repair_adler32(type + 4, length);
        ek::store_be(type + 4 + length, ek::crc32(type, 4 + length));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::Bytes png(data, data + size);
    repair_checksums(png);

    const SmallHeap heap;
    EkBaremetalProgramImageInfo image;
    ek_media_png_decode_memory(png.data(), png.size(), &image);
    heap.release(image.pixels);
    return 0;
}
