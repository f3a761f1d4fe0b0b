// The records through which the boot stage hands the machine to the kernel.
//
// Both sides include this file, in 32-bit and 64-bit builds alike, so every field has a fixed width and
// every address is physical.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr uint32_t kKernelLoadAddress = 0x02000000;
constexpr uint32_t kApplicationMemoryStart = 0x180000;
constexpr uint32_t kApplicationMemoryEnd = 0x300000;  // the heap begins here

constexpr uint32_t kFirmwareSectorBytes = 512;

// The first bytes of the kernel image.
struct ProbeBinaryHeader {
    static constexpr uint32_t kMagic = 0x504C4B45;  // "EKLP"
    static constexpr uint32_t kVersion = 1;

    uint32_t magic;
    uint32_t version;
    uint32_t entry;
    uint32_t size;            // with the entry code and the probe words that follow
    uint32_t loader_context;  // filled in by the boot stage
};
static_assert(offsetof(ProbeBinaryHeader, loader_context) == 16);

struct __attribute__((packed, aligned(8))) EfiPlatformContext {
    static constexpr uint32_t kMagic = 0x33454645;  // "EFE3"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kRanges64Magic = 0x34364845;  // "EH64"
    static constexpr uint32_t kMaxRanges32 = 16;
    static constexpr uint32_t kMaxRanges64 = 64;
    static constexpr uint32_t kMaxMapEntries = 16;
    static constexpr uint8_t kFlagX64Programs = 1;
    static constexpr uint32_t kVolumeReadOnly = 1;

    uint32_t magic;
    uint32_t version;
    uint32_t size;
    uint32_t reserved_12[5];
    uint32_t has_input;
    uint32_t reserved_36;

    uint32_t boot_disk_sectors;
    uint32_t boot_volume_start;
    uint32_t boot_volume_sectors;
    uint32_t boot_volume_flags;

    uint32_t single_range_base;  // counts only while range_count is 0
    uint32_t single_range_size;
    uint32_t reserved_64[2];

    uint32_t boot_disk_first_sector;  // where the boot disk begins in the thunk's sector numbers

    uint32_t framebuffer_low;
    uint32_t framebuffer_size;
    uint32_t framebuffer_pitch;
    uint32_t framebuffer_width;
    uint32_t framebuffer_height;
    uint32_t reserved_96;
    uint32_t red_mask, green_mask, blue_mask;
    uint32_t red_shift, green_shift, blue_shift;

    uint64_t detected_memory;
    uint32_t second_disk_sectors;  // the second disk begins at the thunk's sector 0
    uint32_t reserved_136[2];

    uint32_t range_count;
    uint32_t range_bases[kMaxRanges32];
    uint32_t range_sizes[kMaxRanges32];

    uint32_t thunk_entry;
    uint32_t thunk_command;

    uint32_t map_count;
    uint32_t map_addresses[kMaxMapEntries];
    uint32_t map_sizes[kMaxMapEntries];
    uint32_t map_targets_low[kMaxMapEntries];
    uint32_t map_targets_high[kMaxMapEntries];
    uint8_t map_extra[16];

    uint8_t flags;
    uint8_t reserved_561[3];
    uint32_t bounce_address;
    uint32_t bounce_size;

    uint32_t ranges64_magic;
    uint32_t range64_count;
    uint32_t reserved_580;
    uint64_t range64_bases[kMaxRanges64];
    uint64_t range64_sizes[kMaxRanges64];

    uint32_t framebuffer_high;
    uint32_t reserved_1612;
};
static_assert(offsetof(EfiPlatformContext, has_input) == 32);
static_assert(offsetof(EfiPlatformContext, boot_disk_sectors) == 40);
static_assert(offsetof(EfiPlatformContext, boot_disk_first_sector) == 72);
static_assert(offsetof(EfiPlatformContext, red_mask) == 100);
static_assert(offsetof(EfiPlatformContext, detected_memory) == 124);
static_assert(offsetof(EfiPlatformContext, range_count) == 144);
static_assert(offsetof(EfiPlatformContext, thunk_entry) == 276);
static_assert(offsetof(EfiPlatformContext, map_extra) == 544);
static_assert(offsetof(EfiPlatformContext, bounce_address) == 564);
static_assert(offsetof(EfiPlatformContext, range64_bases) == 584);
static_assert(offsetof(EfiPlatformContext, framebuffer_high) == 1608);
static_assert(sizeof(EfiPlatformContext) == 1616);

enum class FirmwareRequest : uint32_t {
    PollKey = 1,  // gives scan code << 8 | ASCII, or 0
    ReadSectors = 2,
    WriteSectors = 3,
    Wait = 4,
    Flush = 5,
};

// One request to the firmware. The thunk's result is non-zero on success.
struct FirmwareThunkCommand {
    FirmwareRequest command;
    uint32_t status;
    uint64_t sector;
    uint32_t buffer;
    uint32_t byte_count;
    uint32_t microseconds;
};
static_assert(offsetof(FirmwareThunkCommand, sector) == 8);
static_assert(offsetof(FirmwareThunkCommand, microseconds) == 24);
