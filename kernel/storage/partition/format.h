// The three partition tables as they lie on the disk. All fields are little-endian.
#pragma once

#include "kernel/storage/devices.h"

// ---- MBR: sector 0 ----

constexpr size_t kMbrDiskSignatureOffset = 440;
constexpr size_t kMbrEntriesOffset = 446;
constexpr uint32_t kMbrEntryCount = 4;
constexpr uint8_t kMbrUnusedType = 0;
constexpr uint8_t kMbrKelmoraType = 0x7F;
constexpr uint8_t kMbrProtectiveType = 0xEE;  // stands for a GPT

// An extended partition holds the logical ones, each behind a table of its own, which we do not read.
constexpr uint8_t kMbrExtendedTypes[] = {0x05, 0x0F, 0x85};

struct MbrEntry {
    uint8_t status;
    uint8_t first_chs[3];
    uint8_t type;
    uint8_t last_chs[3];
    uint32_t start_lba;
    uint32_t sector_count;

    bool is_partition() const {
        return type != kMbrUnusedType && type != kMbrProtectiveType && sector_count != 0;
    }
    bool is_extended() const {
        for (const uint8_t extended : kMbrExtendedTypes) {
            if (type == extended) return true;
        }
        return false;
    }
};

static_assert(sizeof(MbrEntry) == 16);

// ---- GPT: a header at sector 1 and an entry array, and a copy of both at the end of the disk ----

constexpr uint32_t kGptHeaderLba = 1;
constexpr uint64_t kGptSignature = 0x5452415020494645;  // "EFI PART"

struct Guid {
    uint8_t bytes[16];

    constexpr bool operator==(const Guid&) const = default;
};

struct GptHeader {
    uint64_t signature;
    uint32_t revision;
    uint32_t header_size;
    uint32_t header_crc;
    uint32_t reserved;
    uint64_t my_lba;
    uint64_t alternate_lba;
    uint64_t first_usable_lba;
    uint64_t last_usable_lba;
    Guid disk_guid;
    uint64_t entries_lba;
    uint32_t entry_count;
    uint32_t entry_size;
    uint32_t entries_crc;

    bool is_well_formed() const {
        return signature == kGptSignature && header_size >= sizeof(GptHeader) && header_size <= kSectorBytes;
    }
} __attribute__((packed));

// A table may have longer entries; this is how each begins.
struct GptEntry {
    Guid type;
    Guid unique_guid;
    uint64_t first_lba;
    uint64_t last_lba;
    uint64_t attributes;
    uint16_t name[36];

    bool is_used() const { return type != Guid{}; }
};

static_assert(sizeof(GptHeader) == 92 && sizeof(GptEntry) == 128);

// ---- EBPT: our own table, in sector 65 ----

constexpr uint32_t kEbptLba = 65;
constexpr uint32_t kEbptMagic = 0x54504245;  // "EBPT"
constexpr uint16_t kEbptVersion = 1;
constexpr uint16_t kEbptMaxEntries = 3;

struct EbptEntry {
    uint32_t used;
    uint32_t start_lba;
    uint32_t sector_count;  // 0: to the end of the disk
    uint32_t type;          // becomes the volume flags
    char name[kDeviceNameLength];
    uint32_t reserved;
};

struct EbptHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t entry_count;
    char name[kDeviceNameLength];
    uint8_t reserved[12];
    EbptEntry entries[kEbptMaxEntries];

    bool is_valid_on(uint32_t disk_sectors) const {
        return disk_sectors > kEbptLba + 1 && magic == kEbptMagic && version == kEbptVersion &&
               entry_count >= 1 && entry_count <= kEbptMaxEntries;
    }
};

static_assert(sizeof(EbptEntry) == 32 && offsetof(EbptHeader, entries) == 32);
