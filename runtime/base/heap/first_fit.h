// A first-fit heap: splitting blocks to serve requests and merging them again. Its operations are defined
// beside the machine's entry points, in heap.cpp.
#pragma once

#include "runtime/base/heap/free_index.h"

namespace ek::heap {

class FirstFitHeap {
public:
    // Makes one free block of a memory range, unless it is too small for that.
    void append_region(uintptr_t base, size_t length) noexcept;

    void* allocate(size_t size) noexcept;
    void release(void* payload) noexcept;
    void* resize(void* payload, size_t size) noexcept;

    uint64_t free_bytes() const noexcept { return total_bytes_ - used_bytes_; }
    uint64_t total_bytes() const noexcept { return total_bytes_; }

private:
    void split(Block* block, size_t size) noexcept;
    void absorb_next(Block* block) noexcept;
    void coalesce_forward(Block* block) noexcept;

    FreeIndex index_;
    uint64_t total_bytes_ = 0;
    uint64_t used_bytes_ = 0;
};

}  // namespace ek::heap
