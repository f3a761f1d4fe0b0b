// Reading the processor's name and cache sizes from whichever CPUID leaves it has.
#include "kernel/script/builtins/processor.h"

#include "runtime/base/ctype.h"
#include "runtime/ek/string_view.h"

namespace {

// Reads the processor's name and cache sizes through `query`, and asks `has_leaf` before it uses
// any leaf but the vendor's. The name comes from the brand text if there is any, else from the
// vendor text. Cache sizes come from the two deterministic leaves first, and the older leaves then
// supply the slots that are still 0.
constexpr uint32_t kVendorLeaf = 0;
constexpr uint32_t kCacheLeaf = 4;
constexpr uint32_t kFirstExtendedLeaf = 0x80000000;
constexpr uint32_t kFirstBrandLeaf = 0x80000002;
constexpr uint32_t kLastBrandLeaf = 0x80000004;
constexpr uint32_t kLevel1CacheLeaf = 0x80000005;
constexpr uint32_t kLevel2And3CacheLeaf = 0x80000006;
constexpr uint32_t kExtendedCacheLeaf = 0x8000001D;
constexpr uint32_t kKiB = 1024;

// Four words without padding, so an array of these can be read as one stretch of text.
struct Registers {
    uint32_t eax, ebx, ecx, edx;
};

Registers query(uint32_t leaf) {
    uint32_t words[4] = {};
    // A query that fails reads as all zeros, so `has_leaf` then denies every leaf above 0.
    if (!ek_platform_cpuid_query(leaf, 0, words)) return {};
    return {words[0], words[1], words[2], words[3]};
}

// The first leaf of the basic and of the extended range tells the last.
bool has_leaf(uint32_t leaf) {
    // The mask leaves 0 or 0x80000000, the first leaf of the range in question. If that reports
    // 0x80000008, leaf 0x80000006 exists and 0x8000001D does not.
    return query(leaf & kFirstExtendedLeaf).eax >= leaf;
}

// Up to a NUL, without outer blanks and with every inner run of them as one.
ProcessorName tidy_name(const void* registers, size_t size) {
    ek::string_view text(static_cast<const char*>(registers), size);
    // Trimming has to come before the loop, which looks at the character before a blank and so
    // needs one to be there.
    text = ek::trimmed(text.substr(0, text.find('\0')));
    // Zeroed, so the text ends in a NUL without one being written; the callers pass 48 bytes at
    // most.
    ProcessorName name = {};
    size_t length = 0;
    for (char character : text) {
        if (!isspace(character)) {
            name.text[length++] = character;
        } else if (name.text[length - 1] != ' ') {
            name.text[length++] = ' ';
        }
    }
    return name;
}

}  // namespace

ProcessorName cpu_name() {
    if (has_leaf(kLastBrandLeaf)) {
        const Registers brand[] = {query(kFirstBrandLeaf), query(kFirstBrandLeaf + 1), query(kLastBrandLeaf)};
        if (const ProcessorName name = tidy_name(brand, sizeof brand); name.text[0] != '\0') return name;
    }
    const Registers leaf = query(kVendorLeaf);
    // The vendor's twelve letters lie in ebx, edx and ecx, in that order.
    const uint32_t vendor[] = {leaf.ebx, leaf.edx, leaf.ecx};
    const ProcessorName name = tidy_name(vendor, sizeof vendor);
    return name.text[0] != '\0' ? name : ProcessorName{"Unknown x86 CPU"};
}

bool cpu_cache_sizes(uint32_t sizes[kCacheSlots]) {
    bool has_any = has_leaf(kCacheLeaf) && cpu_query_deterministic_cache_leaf(kCacheLeaf, sizes);
    if (has_leaf(kExtendedCacheLeaf) && cpu_query_deterministic_cache_leaf(kExtendedCacheLeaf, sizes))
        has_any = true;

    // The older leaves only fill the gaps.
    auto fill = [&](CpuCacheSlot slot, uint32_t bytes) {
        if (sizes[slot] == 0) sizes[slot] = bytes;
        // A nonzero size counts as a description even when the slot was filled before.
        if (bytes != 0) has_any = true;
    };
    if (has_leaf(kLevel1CacheLeaf)) {
        const Registers leaf = query(kLevel1CacheLeaf);
        // The top byte is the size in KiB: 0x20 gives 32 * 1024 = 32768 bytes.
        fill(kCacheL1Data, (leaf.ecx >> 24) * kKiB);
        fill(kCacheL1Code, (leaf.edx >> 24) * kKiB);
    }
    if (has_leaf(kLevel2And3CacheLeaf)) {
        const Registers leaf = query(kLevel2And3CacheLeaf);
        fill(kCacheL2, (leaf.ecx >> 16) * kKiB);
        // The top 14 bits count units of 512 KiB, so 64 means 32 MiB.
        fill(kCacheL3, (leaf.edx >> 18) * 512 * kKiB);
    }
    return has_any;
}
