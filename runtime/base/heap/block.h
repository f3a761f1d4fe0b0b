// The header in front of every block of the heap. The blocks of one memory range follow each other
// without gaps.
#pragma once

#include "runtime/base/language.h"

namespace ek::heap {

inline constexpr size_t kAlignment = 16;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kSmallestBlock = kHeaderSize + kAlignment;

struct alignas(kAlignment) EkProbeHeapBlock {
    // While a block is free, the index of free blocks keeps these in its payload.
    struct Links {
        EkProbeHeapBlock* left;
        EkProbeHeapBlock* right;
        size_t largest;  // large blocks only: a small one has no room for it
    };

    size_t size;                 // of the payload; a multiple of kAlignment
    EkProbeHeapBlock* previous;  // null at the start of a range
    EkProbeHeapBlock* parent;    // one more link for the index
    bool free;
    bool ends_range;

    uint8_t* payload() noexcept { return reinterpret_cast<uint8_t*>(this) + kHeaderSize; }
    Links& links() noexcept { return *reinterpret_cast<Links*>(payload()); }

    EkProbeHeapBlock* next() noexcept {
        return ends_range ? nullptr : reinterpret_cast<EkProbeHeapBlock*>(payload() + size);
    }

    static EkProbeHeapBlock* of_payload(void* payload) noexcept {
        return reinterpret_cast<EkProbeHeapBlock*>(static_cast<uint8_t*>(payload) - kHeaderSize);
    }
};

using Block = EkProbeHeapBlock;

static_assert(sizeof(Block) <= kHeaderSize);

// The block at the lower address; null counts as the highest.
inline Block* lower_of(Block* a, Block* b) noexcept {
    return reinterpret_cast<uintptr_t>(a) - 1 < reinterpret_cast<uintptr_t>(b) - 1 ? a : b;
}

}  // namespace ek::heap
