// The one heap of the machine, laid over the memory ranges of the runtime state from 3 MiB upward.
// The kernel's `malloc` is this heap; programs reach it through the API table.
#pragma once

#include "runtime/base/language.h"

extern "C" {

// Builds the heap unless that has been done. Every other operation does so too.
void ek_probe_heap_init() noexcept;
// Forgets every block and builds the heap again.
void ek_probe_heap_reset() noexcept;

// First fit in address order, aligned to 16 bytes. Null for 0 bytes and when nothing fits.
void* ek_probe_heap_alloc(size_t size) noexcept;
void ek_probe_heap_free(void* payload) noexcept;
void* ek_probe_heap_realloc(void* payload, size_t size) noexcept;

// Payload bytes, headers not counted. The 32-bit forms stop at 0xFFFFFFFF.
uint64_t ek_probe_heap_free_bytes64() noexcept;
uint64_t ek_probe_heap_total_bytes64() noexcept;
}

inline uint32_t ek_probe_heap_free_bytes() noexcept {
    const uint64_t bytes = ek_probe_heap_free_bytes64();
    return bytes < UINT32_MAX ? static_cast<uint32_t>(bytes) : UINT32_MAX;
}

inline uint32_t ek_probe_heap_total_bytes() noexcept {
    const uint64_t bytes = ek_probe_heap_total_bytes64();
    return bytes < UINT32_MAX ? static_cast<uint32_t>(bytes) : UINT32_MAX;
}
