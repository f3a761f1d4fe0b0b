// The runtime-state block, built from the loader context, and the memory totals that come from it.
#include "kernel/core/platform/internal.h"
#include "runtime/base/heap.h"
#include "runtime/base/runtime_state.h"
#include "runtime/ek/utility.h"

// Fills the RuntimeState block at kRuntimeStateAddress from the loader context and answers
// questions about memory size. platform_publish_runtime_state clears the block, copies the single
// values and lets three helpers append ranges and map entries. Under EFI the totals are read back
// from that block, so they count only after publication; otherwise the heap supplies them.
const RuntimeState* gRuntimeState = nullptr;

namespace {

RuntimeState& runtime_state() {
    return *reinterpret_cast<RuntimeState*>(physical_memory(kRuntimeStateAddress));
}

void add_range32(RuntimeState& state, uint32_t base, uint32_t size) {
    // Empty entries are dropped without leaving a gap, so the block's count can be lower than the
    // context's.
    if (base == 0 || size == 0) return;
    state.ranges32[state.range32_count++] = {base, size};
    // A range that reaches 4 GiB stays listed but does not raise the highest end, because the sum
    // would wrap: 0x80000000 + 0x80000000 gives 0 in 32 bits.
    if (size <= UINT32_MAX - base) state.highest_memory_end = ek::max(state.highest_memory_end, base + size);
}

void copy_ranges32(const EfiPlatformContext& context, RuntimeState& state) {
    if (context.range_count == 0) add_range32(state, context.single_range_base, context.single_range_size);
    for (uint32_t i = 0; i < context.range_count && i < RuntimeState::kMaxRanges32; ++i) {
        add_range32(state, context.range_bases[i], context.range_sizes[i]);
    }
}

void copy_ranges64(const EfiPlatformContext& context, RuntimeState& state) {
    if (context.ranges64_magic != EfiPlatformContext::kRanges64Magic) return;
    for (uint32_t i = 0; i < context.range64_count && i < RuntimeState::kMaxRanges64; ++i) {
        const MemoryRange64 range = {context.range64_bases[i], context.range64_sizes[i]};
        if (range.base == 0 || range.size == 0) continue;
        // Set only with a stored range, so the magic also tells readers that the 64-bit list is
        // not empty.
        state.ranges64_magic = RuntimeState::kRanges64Magic;
        state.ranges64[state.range64_count++] = range;
        state.ranges64_total_bytes += range.size;
    }
}

void copy_memory_map(const EfiPlatformContext& context, RuntimeState& state) {
    if (context.map_count == 0) return;
    for (uint32_t i = 0; i < context.map_count && i < RuntimeState::kMaxMapEntries; ++i) {
        if (context.map_addresses[i] == 0 || context.map_sizes[i] == 0) continue;
        const uint64_t target = uint64_t{context.map_targets_high[i]} << 32 | context.map_targets_low[i];
        state.map_entries[state.map_entry_count++] = {context.map_addresses[i], context.map_sizes[i], target};
    }
    __builtin_memcpy(state.map_trailer, context.map_extra, sizeof state.map_trailer);
}

}  // namespace

void platform_publish_runtime_state(const EfiPlatformContext& context) {
    RuntimeState& state = runtime_state();
    // Must come first: the helpers append at the block's counts and add to its total, so old
    // values would carry over into a second publication.
    state = {};
    state.boot_drive = kPlatformBootDrive;
    state.boot_disk_blocks = context.boot_disk_sectors;
    state.boot_volume_start = context.boot_volume_start;
    state.boot_volume_sectors = context.boot_volume_sectors;
    state.boot_volume_flags = context.boot_volume_flags;
    state.detected_memory_bytes =
        context.detected_memory != 0 ? context.detected_memory : context.single_range_size;
    copy_ranges32(context, state);
    copy_ranges64(context, state);
    copy_memory_map(context, state);
}

const RuntimeState* ek_platform_runtime_state() {
    return &runtime_state();
}

uint32_t ek_platform_heap_free_bytes() {
    return ek_probe_heap_free_bytes();
}

uint64_t ek_platform_heap_free_bytes64() {
    return ek_probe_heap_free_bytes64();
}

uint32_t ek_platform_heap_total_bytes() {
    if (!platform_efi_active()) return ek_probe_heap_total_bytes();
    const RuntimeState& state = runtime_state();
    uint64_t total = 0;
    for (uint32_t i = 0; i < state.range32_count && i < RuntimeState::kMaxRanges32; ++i) {
        total += state.ranges32[i].size;
    }
    // The sum is kept in 64 bits and capped: three ranges of 2 GiB report UINT32_MAX, not the 2
    // GiB left after wrapping.
    return static_cast<uint32_t>(ek::min<uint64_t>(total, UINT32_MAX));
}

uint64_t ek_platform_heap_total_bytes64() {
    if (!platform_efi_active()) return ek_probe_heap_total_bytes64();
    const RuntimeState& state = runtime_state();
    if (state.ranges64_magic != RuntimeState::kRanges64Magic || state.range64_count == 0) {
        // This fallback inherits the 32-bit cap, so it never reports more than UINT32_MAX.
        return ek_platform_heap_total_bytes();
    }
    return state.ranges64_total_bytes != 0 ? state.ranges64_total_bytes : ek_probe_heap_total_bytes64();
}
