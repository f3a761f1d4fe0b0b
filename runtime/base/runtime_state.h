// The block in which the kernel describes the machine: its memory, boot disk and boot volume.
#pragma once

#include "runtime/base/language.h"

inline constexpr uintptr_t kRuntimeStateAddress = 0x6000;

struct MemoryRange32 {
    uint32_t base;
    uint32_t size;
};

struct MemoryRange64 {
    uint64_t base;
    uint64_t size;
};

struct MemoryMapEntry {
    uint32_t window_address;
    uint32_t window_size;
    uint64_t target;
};

struct RuntimeState {
    static constexpr uint32_t kMaxRanges32 = 16;
    static constexpr uint32_t kMaxRanges64 = 64;
    static constexpr uint32_t kMaxMapEntries = 16;
    static constexpr uint32_t kRanges64Magic = 0x34364845;  // "EH64"

    uint8_t unused_0[104];
    uint32_t boot_drive;
    uint8_t unused_108[24];
    uint32_t boot_disk_blocks;
    uint32_t highest_memory_end;  // of the 32-bit ranges
    uint32_t range32_count;
    MemoryRange32 ranges32[kMaxRanges32];
    uint64_t detected_memory_bytes;
    uint32_t boot_volume_start;
    uint32_t boot_volume_sectors;
    uint32_t boot_volume_flags;
    uint32_t map_entry_count;
    MemoryMapEntry map_entries[kMaxMapEntries];
    uint8_t map_trailer[16];
    uint32_t ranges64_magic;  // 0 when there is no 64-bit range
    uint32_t range64_count;
    MemoryRange64 ranges64[kMaxRanges64];
    uint64_t ranges64_total_bytes;
};

static_assert(offsetof(RuntimeState, boot_drive) == 104);
static_assert(offsetof(RuntimeState, boot_disk_blocks) == 132);
static_assert(offsetof(RuntimeState, ranges32) == 144);
static_assert(offsetof(RuntimeState, detected_memory_bytes) == 272);
static_assert(offsetof(RuntimeState, map_entries) == 296);
static_assert(offsetof(RuntimeState, ranges64_magic) == 568);
static_assert(offsetof(RuntimeState, ranges64) == 576);
static_assert(sizeof(RuntimeState) == 1608);

// The block at kRuntimeStateAddress; a Linux build links in a stand-in.
RuntimeState& ek_runtime_state() noexcept;
