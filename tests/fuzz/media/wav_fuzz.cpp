// Fuzzes the WAV decoder with each kind of channel mapping.
#include "kernel/media/entry_points.h"
#include "tests/fuzz/media/small_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SmallHeap heap;
    for (uint32_t target_channels : {0, 1, 2, 7}) {
        EkBaremetalProgramPcmInfo pcm;
        ek_media_wav_decode_memory(data, size, target_channels, &pcm);
        heap.release(pcm.samples);
    }
    return 0;
}
