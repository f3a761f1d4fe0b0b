// For the length of one fuzzer input: a heap that refuses large blocks and insists on getting all back.
#pragma once

#include <cstdlib>

#include "runtime/base/memory.h"
#include "tests/host/checked_heap.h"

class SmallHeap {
public:
    ~SmallHeap() {
        if (host::heap_bytes_in_use() != in_use_) std::abort();
    }

    static void release(uint32_t address) { ek::free(reinterpret_cast<void*>(uintptr_t{address})); }

private:
    size_t in_use_ = host::heap_bytes_in_use();
    host::AllocationLimit limit_{256 << 10};
};
