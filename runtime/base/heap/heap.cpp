// The machine's heap, built from the runtime state on first use.
#include "runtime/base/heap.h"

#include "runtime/base/heap/first_fit.h"
#include "runtime/base/heap/regions.h"

namespace {

using ek::heap::FirstFitHeap;
using ek::heap::Regions;

constinit FirstFitHeap gHeap;
bool gHeapInitialized = false;

void ek_probe_heap_append_region(Regions::Region region) noexcept {
    gHeap.append_region(static_cast<uintptr_t>(region.start), static_cast<size_t>(region.end - region.start));
}

FirstFitHeap& heap() noexcept {
    if (!gHeapInitialized) ek_probe_heap_reset();
    return gHeap;
}

}  // namespace

void ek_probe_heap_init() noexcept {
    heap();
}

void ek_probe_heap_reset() noexcept {
    const RuntimeState& state = ek_runtime_state();
    gHeap = {};
    for (const Regions::Region& region : Regions(state)) ek_probe_heap_append_region(region);
    if (gHeap.total_bytes() == 0) ek_probe_heap_append_region(Regions::fallback(state));
    gHeapInitialized = true;
}

void* ek_probe_heap_alloc(size_t size) noexcept {
    return heap().allocate(size);
}

void ek_probe_heap_free(void* payload) noexcept {
    heap().release(payload);
}

void* ek_probe_heap_realloc(void* payload, size_t size) noexcept {
    return heap().resize(payload, size);
}

uint64_t ek_probe_heap_free_bytes64() noexcept {
    return heap().free_bytes();
}

uint64_t ek_probe_heap_total_bytes64() noexcept {
    return heap().total_bytes();
}
