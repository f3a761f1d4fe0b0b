// Sector access. Drives 0x70 to 0x77 are RAM disks; every other number belongs to the platform layer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/storage/buffer.h"
#include "runtime/base/byte_cursor.h"

constexpr uint32_t kSectorBytes = 512;
constexpr uint8_t kFirstRamDrive = 0x70;
constexpr uint8_t kRamDiskSlots = 8;
constexpr uint8_t kFirstDiskDrive = 0x80;
constexpr uint8_t kLastDiskDrive = 0x8F;

struct Sector {
    uint8_t bytes[kSectorBytes] = {};
};

// Ends an MBR and a FAT boot sector alike.
constexpr size_t kBootSignatureOffset = 510;
constexpr uint16_t kBootSignature = 0xAA55;

inline bool has_boot_signature(const Sector& sector) {
    return ek::load_le<uint16_t>(sector.bytes + kBootSignatureOffset) == kBootSignature;
}

// A run of sectors on one drive.
struct DriveExtent {
    uint8_t drive = 0;
    uint32_t start_lba = 0;
    uint32_t sector_count = 0;

    constexpr uint64_t end() const { return uint64_t{start_lba} + sector_count; }
    constexpr bool overlaps(const DriveExtent& other) const {
        return drive == other.drive && sector_count != 0 && other.sector_count != 0 &&
               start_lba < other.end() && other.start_lba < end();
    }
    constexpr bool operator==(const DriveExtent&) const = default;
};

struct StorageRamDisk {
    uint32_t sector_count = 0;  // 0 while the slot is free
    ByteBuffer data;
};

// Slot n is drive 0x70 + n.
extern StorageRamDisk gStorageRamDisks[kRamDiskSlots];

constexpr bool is_ram_drive(uint8_t drive) {
    return drive >= kFirstRamDrive && drive < kFirstRamDrive + kRamDiskSlots;
}

StorageRamDisk* storage_find_ramdisk_by_drive(uint8_t drive);

// Fills the first free slot with zeroed sectors.
bool storage_allocate_ramdisk(uint32_t sector_count, uint8_t* drive);

// A read may end inside a sector; a write takes one or more whole sectors.
[[nodiscard]] bool load_drive_bytes(uint8_t drive, uint32_t lba, void* buffer, uint64_t byte_count);
[[nodiscard]] bool write_drive_bytes(uint8_t drive, uint32_t lba, const void* data, uint64_t byte_count);
[[nodiscard]] bool query_drive_capacity(uint8_t drive, uint32_t* sector_count);

[[nodiscard]] inline bool read_sector(uint8_t drive, uint32_t lba, Sector& sector) {
    return load_drive_bytes(drive, lba, sector.bytes, kSectorBytes);
}

[[nodiscard]] inline bool write_sector(uint8_t drive, uint32_t lba, const Sector& sector) {
    return write_drive_bytes(drive, lba, sector.bytes, kSectorBytes);
}
