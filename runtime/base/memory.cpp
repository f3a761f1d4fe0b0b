// Byte operations, sixteen bytes at a time. The processor's string instructions would do as well
// on real hardware, but an emulator runs them byte by byte.
#include "runtime/base/memory.h"

#include "runtime/base/checked.h"
#include "runtime/base/cstdlib.h"

namespace ek {
namespace {

using Chunk = uint8_t __attribute__((vector_size(16)));

template <class T>
T load(const uint8_t* from) noexcept {
    T value;
    // Copying the bytes allows any alignment, and the inline form never becomes a library call.
    __builtin_memcpy_inline(&value, from, sizeof(T));
    return value;
}

template <class T>
void store(uint8_t* to, T value) noexcept {
    __builtin_memcpy_inline(to, &value, sizeof(T));
}

// Moves between one and two T's worth of bytes. Both loads come first, so overlap does no harm.
template <class T>
void move_both_ends(uint8_t* to, const uint8_t* from, size_t count) noexcept {
    // For 11 bytes and an 8-byte T, the head covers bytes 0 to 7 and the tail 3 to 10; the shared
    // bytes get the same values twice.
    const T head = load<T>(from);
    const T tail = load<T>(from + count - sizeof(T));
    store(to, head);
    store(to + count - sizeof(T), tail);
}

// Needs at least one chunk. Head and tail are read up front because the loops may overwrite their
// source when the blocks overlap.
void move_long(uint8_t* to, const uint8_t* from, size_t count) noexcept {
    constexpr size_t kStep = sizeof(Chunk);
    const Chunk head = load<Chunk>(from);
    const Chunk tail = load<Chunk>(from + count - kStep);
    // The unsigned difference wraps to a huge number when `to` lies below `from`, so only a
    // destination that starts inside the source is copied from the back.
    if (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from) >= count) {
        // With 40 bytes this moves only 16 to 31; the head and tail stores supply 0 to 15 and 24
        // to 39.
        for (size_t at = kStep; at < count - kStep; at += kStep) store(to + at, load<Chunk>(from + at));
    } else {
        for (size_t end = count - kStep; end > kStep; end -= kStep) {
            store(to + end - kStep, load<Chunk>(from + end - kStep));
        }
    }
    store(to, head);
    store(to + count - kStep, tail);
}

}  // namespace

void detail::move_bytes(void* destination, const void* source, size_t count) noexcept {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    // Each branch takes counts from its unit's size to just under twice that, which is what two
    // overlapping units can cover. A count of 0 touches nothing.
    if (count >= sizeof(Chunk)) {
        move_long(to, from, count);
    } else if (count >= sizeof(uint64_t)) {
        move_both_ends<uint64_t>(to, from, count);
    } else if (count >= sizeof(uint32_t)) {
        move_both_ends<uint32_t>(to, from, count);
    } else if (count >= sizeof(uint16_t)) {
        move_both_ends<uint16_t>(to, from, count);
    } else if (count == 1) {
        *to = *from;
    }
}

void detail::fill_bytes(void* destination, uint8_t byte, size_t count) noexcept {
    auto* to = static_cast<uint8_t*>(destination);
    if (count < sizeof(Chunk)) {
        for (size_t at = 0; at < count; ++at) to[at] = byte;
        return;
    }
    const Chunk pattern = Chunk{} + byte;
    // The final store is placed to end exactly at the block's end: for 40 bytes, the loop writes
    // at 0 and 16, and the last one at 24.
    const size_t last = count - sizeof(Chunk);
    for (size_t at = 0; at < last; at += sizeof(Chunk)) store(to + at, pattern);
    store(to + last, pattern);
}

int libc::memcmp(const void* left, const void* right, size_t count) noexcept {
    const auto* a = static_cast<const uint8_t*>(left);
    const auto* b = static_cast<const uint8_t*>(right);
    size_t at = 0;
    while (count - at >= sizeof(size_t) && load<size_t>(a + at) == load<size_t>(b + at)) at += sizeof(size_t);
    // Finds the differing byte within the word that stopped the loop above, or compares the tail
    // shorter than a word. Words themselves can't give the order, as their lowest byte comes first
    // in memory.
    for (; at < count; ++at) {
        if (a[at] != b[at]) return a[at] - b[at];
    }
    return 0;
}

void* libc::memchr(const void* bytes, int wanted, size_t count) noexcept {
    const auto* from = static_cast<const uint8_t*>(bytes);
    for (size_t at = 0; at < count; ++at) {
        if (from[at] == static_cast<uint8_t>(wanted)) return const_cast<uint8_t*>(from + at);
    }
    return nullptr;
}

void* libc::calloc(size_t count, size_t size) noexcept {
    size_t bytes;
    // A product that wrapped would yield a block smaller than the caller expects.
    if (!checked_multiply(count, size, bytes)) return nullptr;
    void* block = malloc(bytes);
    return block ? memset(block, 0, bytes) : nullptr;
}

void* allocate_or_halt(size_t size) noexcept {
    // The heap answers a request for 0 bytes with null, which would halt here as if memory had run
    // out.
    void* block = malloc(size ? size : 1);
    if (!block) abort();
    return block;
}

}  // namespace ek
