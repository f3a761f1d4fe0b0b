// Which memory belongs to the heap.
#include "runtime/base/heap/regions.h"

#include "runtime/base/heap/block.h"
#include "runtime/ek/algorithm.h"
#include "runtime/ek/span.h"

namespace ek::heap {

Regions::Regions(const RuntimeState& state) noexcept {
    // The 64-bit table counts only when its magic matches and it lists something; otherwise the
    // 32-bit one is read.
    if (state.ranges64_magic == RuntimeState::kRanges64Magic && state.range64_count != 0) {
        for (const auto& range : span<const MemoryRange64>(state.ranges64).first(state.range64_count)) {
            add(range.base, range.base + range.size);
        }
    } else {
        for (const auto& range : span<const MemoryRange32>(state.ranges32).first(state.range32_count)) {
            add(range.base, range.base + range.size);
        }
    }
    // Merging looks back only at the last region kept, so the regions must be in order of start
    // first.
    insertion_sort(regions_, regions_ + count_, [](Region a, Region b) { return a.start < b.start; });
    merge();
}

// A range whose end has wrapped around drops out here, as does what a 32-bit kernel cannot address.
void Regions::add(uint64_t start, uint64_t end) noexcept {
    // A range from 0x100000 to 0x500000 is cut to 0x300000 to 0x500000, and one wholly below the
    // floor ends up empty.
    const Region region{max(start, kHeapFloor), min<uint64_t>(end, UINTPTR_MAX)};
    if (region.start < region.end) regions_[count_++] = region;
}

void Regions::merge() noexcept {
    // Works in place: `kept` never passes the region being read, so no unread region is
    // overwritten.
    size_t kept = 0;
    for (const Region& region : *this) {
        if (kept != 0 && region.start <= regions_[kept - 1].end) {
            // The larger end wins, since a region may lie wholly inside the one before it.
            regions_[kept - 1].end = max(regions_[kept - 1].end, region.end);
        } else {
            regions_[kept++] = region;
        }
    }
    count_ = kept;
}

Regions::Region Regions::fallback(const RuntimeState& state) noexcept {
    constexpr uint64_t kAssumedMemory = 64 * 1024 * 1024;
    const uint64_t end = state.highest_memory_end & ~uint64_t{kAlignment - 1};
    // An end too low to leave one smallest block above the floor gives way to 64 MiB.
    return {kHeapFloor, end >= kHeapFloor + kSmallestBlock ? end : kAssumedMemory};
}

}  // namespace ek::heap
