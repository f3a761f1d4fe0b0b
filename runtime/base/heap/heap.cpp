// The first-fit heap, and the one instance of it that is the machine's heap, built from the runtime state
// on first use.
//
// Both live in one file so that each entry point below holds its whole operation: a malloc and a free are
// one call and one return each. Handed on through further jumps, the pair's speed came to depend on where
// the linker put each link in relation to the others, up to three times slower for no change in the heap.
#include "runtime/base/heap.h"

#include "runtime/base/heap/first_fit.h"
#include "runtime/base/heap/regions.h"
#include "runtime/base/memory.h"

// Splitting and merging. A block is in the index exactly while it is free and left alone.
namespace ek::heap {
namespace {

// Gives 0, which no request may be, for a size so large that rounding wraps.
size_t rounded_up(size_t size) noexcept {
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}

}  // namespace

void FirstFitHeap::append_region(uintptr_t base, size_t length) noexcept {
    const size_t skipped = rounded_up(base) - base;
    if (length < skipped + kSmallestBlock) return;
    const size_t size = ((length - skipped) & ~(kAlignment - 1)) - kHeaderSize;
    index_.add(new (reinterpret_cast<void*>(base + skipped)) Block{size, nullptr, nullptr, true, true});
    total_bytes_ += size;
}

// Cuts a block down to `size`, if what is left over can stand as a free block.
inline void FirstFitHeap::split(Block* block, size_t size) noexcept {
    if (block->size - size < kSmallestBlock) return;
    auto* rest = new (block->payload() + size)
        Block{block->size - size - kHeaderSize, block, nullptr, true, block->ends_range};
    if (Block* next = rest->next()) next->previous = rest;
    block->size = size;
    block->ends_range = false;
    total_bytes_ -= kHeaderSize;
    index_.add(rest);
}

inline void FirstFitHeap::absorb_next(Block* block) noexcept {
    const Block* absorbed = block->next();
    block->size += kHeaderSize + absorbed->size;
    block->ends_range = absorbed->ends_range;
    if (Block* next = block->next()) next->previous = block;
    total_bytes_ += kHeaderSize;
}

inline void FirstFitHeap::coalesce_forward(Block* block) noexcept {
    for (Block* next = block->next(); next && next->free; next = block->next()) {
        index_.remove(next);
        absorb_next(block);
    }
}

[[gnu::always_inline]] void* FirstFitHeap::allocate(size_t size) noexcept {
    size = rounded_up(size);
    Block* block = size != 0 ? index_.first_fit(size) : nullptr;
    if (!block) return nullptr;
    index_.remove(block);
    block->free = false;
    split(block, size);
    used_bytes_ += block->size;
    return block->payload();
}

[[gnu::always_inline]] void FirstFitHeap::release(void* payload) noexcept {
    if (!payload) return;
    Block* block = Block::of_payload(payload);
    used_bytes_ -= block->size;
    block->free = true;
    coalesce_forward(block);
    if (block->previous && block->previous->free) {
        block = block->previous;
        index_.remove(block);
        absorb_next(block);
    }
    index_.add(block);
}

[[gnu::always_inline]] void* FirstFitHeap::resize(void* payload, size_t requested) noexcept {
    if (!payload) return allocate(requested);
    if (requested == 0) {
        release(payload);
        return nullptr;
    }
    const size_t size = rounded_up(requested);
    if (size == 0) return nullptr;

    Block* block = Block::of_payload(payload);
    const Block* next = block->next();
    const size_t room_in_place = block->size + (next && next->free ? kHeaderSize + next->size : 0);
    if (size <= room_in_place) {
        used_bytes_ -= block->size;
        if (size > block->size) coalesce_forward(block);
        split(block, size);
        used_bytes_ += block->size;
        return payload;
    }

    void* moved = allocate(size);
    if (!moved) return nullptr;
    memcpy(moved, payload, block->size);
    release(payload);
    return moved;
}

}  // namespace ek::heap

// The machine's heap.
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
