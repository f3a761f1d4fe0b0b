// Lets AddressSanitizer see into our heap. The linker routes the heap's entry points through here.
//
// Only the bytes that were asked for are accessible, and a freed block waits in quarantine before it
// is used again. A report says "use-after-poison" both for an overrun and for a use after free.
#include "tests/host/checked_heap.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/base/heap/block.h"

extern "C" {
void* __real_ek_probe_heap_alloc(size_t size);
void __real_ek_probe_heap_free(void* payload);
uint64_t __real_ek_probe_heap_free_bytes64();
uint64_t __real_ek_probe_heap_total_bytes64();
}

namespace {

using ek::heap::kHeaderSize;

// A block in use has no need of its `parent` link, so the size that was asked for is kept there.
struct Header {
    size_t size;
    void* previous;
    size_t requested;
};
static_assert(offsetof(Header, size) == offsetof(ek::heap::Block, size));
static_assert(offsetof(Header, requested) == offsetof(ek::heap::Block, parent));

Header& header_of(void* payload) {
    return *reinterpret_cast<Header*>(static_cast<char*>(payload) - kHeaderSize);
}

class Quarantine {
public:
    void add(void* payload) {
        bytes_ += header_of(payload).size;
        ring_[(oldest_ + count_++) % kMostBlocks] = payload;
        while (count_ == kMostBlocks || bytes_ > kMostBytes) release_oldest();
    }

    void drain() {
        while (count_ != 0) release_oldest();
    }

private:
    static constexpr size_t kMostBlocks = 16384;
    static constexpr size_t kMostBytes = 32 << 20;

    void release_oldest() {
        bytes_ -= header_of(ring_[oldest_]).size;
        __real_ek_probe_heap_free(ring_[oldest_]);
        oldest_ = (oldest_ + 1) % kMostBlocks;
        --count_;
    }

    void* ring_[kMostBlocks] = {};
    size_t oldest_ = 0, count_ = 0, bytes_ = 0;
};

constinit Quarantine gQuarantine;
size_t gBytesInUse = 0;
host::AllocationLimit* gLimit = nullptr;

void require_live_block(void* payload) {
    if (!__asan_address_is_poisoned(payload) && __asan_address_is_poisoned(&header_of(payload))) return;
    std::fprintf(stderr, "%p is not a live block of the heap\n", payload);
    std::abort();
}

}  // namespace

extern "C" {

// Leaks in our heap are invisible to LeakSanitizer; `heap_bytes_in_use` finds them.
const char* __asan_default_options() {
    return "detect_leaks=0:handle_abort=1";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

void* __wrap_ek_probe_heap_alloc(size_t size) {
    if (gLimit && gLimit->refuses(size)) return nullptr;
    void* payload = __real_ek_probe_heap_alloc(size);
    if (!payload) {
        gQuarantine.drain();
        payload = __real_ek_probe_heap_alloc(size);
    }
    if (!payload) return nullptr;

    Header& header = header_of(payload);
    header.requested = size;
    gBytesInUse += size;
    __asan_poison_memory_region(&header, kHeaderSize + header.size + kHeaderSize);
    __asan_unpoison_memory_region(payload, size);
    return std::memset(payload, 0xBE, std::min<size_t>(size, 4096));  // fresh memory is not zero
}

void __wrap_ek_probe_heap_free(void* payload) {
    if (!payload) return;
    require_live_block(payload);
    gBytesInUse -= header_of(payload).requested;
    __asan_poison_memory_region(payload, header_of(payload).size);
    gQuarantine.add(payload);
}

// Always moves the block, so that a pointer kept across the call is caught.
void* __wrap_ek_probe_heap_realloc(void* payload, size_t size) {
    void* moved = __wrap_ek_probe_heap_alloc(size);
    if (!payload || (!moved && size != 0)) return moved;
    if (moved) std::memcpy(moved, payload, std::min(size, header_of(payload).requested));
    __wrap_ek_probe_heap_free(payload);
    return moved;
}

uint64_t __wrap_ek_probe_heap_free_bytes64() {
    gQuarantine.drain();
    return __real_ek_probe_heap_free_bytes64();
}

uint64_t __wrap_ek_probe_heap_total_bytes64() {
    gQuarantine.drain();
    return __real_ek_probe_heap_total_bytes64();
}
}

namespace host {

size_t heap_bytes_in_use() {
    return gBytesInUse;
}

AllocationLimit::AllocationLimit(size_t largest, size_t granted)
    : largest_(largest), granted_(granted), outer_(gLimit) {
    gLimit = this;
}

AllocationLimit::~AllocationLimit() {
    gLimit = outer_;
}

bool AllocationLimit::refuses(size_t size) {
    if (size <= largest_) return false;
    if (granted_ == 0) return has_refused_ = true;
    --granted_;
    return false;
}

}  // namespace host

// The sanitizer has its own version of this form, whose blocks our `operator delete` would refuse.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return operator new(size);
}
