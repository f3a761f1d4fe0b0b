// What the processor says about itself.
#include "kernel/core/platform/platform.h"

namespace {

enum CacheType : uint32_t { kNoMoreCaches, kDataCache, kInstructionCache, kUnifiedCache };

constexpr uint32_t kMaxCaches = 16;

constexpr uint32_t bit_field(uint32_t word, int first, int count) {
    return word >> first & ((1u << count) - 1);
}

// kCacheSlots for a cache that has no slot.
uint32_t slot_of(uint32_t level, uint32_t type) {
    if (level == 1 && type <= kUnifiedCache) return kCacheL1Data + (type - kDataCache);
    if (level >= 2 && level <= 4) return kCacheL2 + (level - 2);
    return kCacheSlots;
}

// Ways x partitions x line size x sets, each of which is reported one too low.
uint32_t cache_bytes(uint32_t ebx, uint32_t ecx) {
    const uint64_t set_bytes =
        uint64_t{bit_field(ebx, 22, 10) + 1} * (bit_field(ebx, 12, 10) + 1) * (bit_field(ebx, 0, 12) + 1);
    if (set_bytes > UINT32_MAX) return UINT32_MAX;
    const uint64_t bytes = set_bytes * (uint64_t{ecx} + 1);
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

}  // namespace

bool ek_platform_cpuid_available() {
    return true;
}

bool ek_platform_cpuid_query(uint32_t leaf, uint32_t subleaf, uint32_t registers[4]) {
    if (registers == nullptr) return false;
    asm volatile("cpuid"
                 : "=a"(registers[0]), "=b"(registers[1]), "=c"(registers[2]), "=d"(registers[3])
                 : "a"(leaf), "c"(subleaf));
    return true;
}

bool cpu_query_deterministic_cache_leaf(uint32_t leaf, uint32_t sizes[kCacheSlots]) {
    uint32_t index = 0;
    for (uint32_t registers[4]; index < kMaxCaches && ek_platform_cpuid_query(leaf, index, registers);
         ++index) {
        const uint32_t type = bit_field(registers[0], 0, 5);
        if (type == kNoMoreCaches) break;
        const uint32_t slot = slot_of(bit_field(registers[0], 5, 3), type);
        const uint32_t bytes = cache_bytes(registers[1], registers[2]);
        if (slot < kCacheSlots && bytes > sizes[slot]) sizes[slot] = bytes;
    }
    return index > 0;
}
