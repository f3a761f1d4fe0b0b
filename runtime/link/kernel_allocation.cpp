// The kernel allocates straight from the heap.
#include "runtime/base/heap.h"
#include "runtime/base/memory.h"

void* ek::libc::malloc(size_t size) noexcept {
    return ek_probe_heap_alloc(size);
}

void* ek::libc::realloc(void* block, size_t size) noexcept {
    return ek_probe_heap_realloc(block, size);
}

void ek::libc::free(void* block) noexcept {
    ek_probe_heap_free(block);
}
