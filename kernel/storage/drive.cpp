// Routes sector transfers to a RAM disk or to the platform layer.
#include "kernel/storage/drive.h"

#include "kernel/core/platform/platform.h"
#include "runtime/base/memory.h"

// Holds the RAM disks' sectors in memory and sends each transfer or capacity query to them or to
// the platform layer, depending on the drive number. A slot is in use exactly while its sector
// count is not 0. A RAM drive number whose slot is free finds no disk, so its requests go to the
// platform layer too.
constinit StorageRamDisk gStorageRamDisks[kRamDiskSlots];

namespace {

// Null when the transfer would run off the disk.
uint8_t* ramdisk_bytes(StorageRamDisk& disk, uint32_t lba, uint64_t byte_count) {
    const uint64_t offset = uint64_t{lba} * kSectorBytes;
    // Subtracting only after the offset is known to fit keeps the sum from overflowing. On a disk
    // of 8 sectors, 1024 bytes from sector 7 are refused: the offset is 3584 and only 512 bytes
    // remain.
    if (offset > disk.data.size() || byte_count > disk.data.size() - offset) return nullptr;
    return disk.data.data() + offset;
}

}  // namespace

StorageRamDisk* storage_find_ramdisk_by_drive(uint8_t drive) {
    if (!is_ram_drive(drive)) return nullptr;
    StorageRamDisk& disk = gStorageRamDisks[drive - kFirstRamDrive];
    return disk.sector_count != 0 ? &disk : nullptr;
}

bool storage_allocate_ramdisk(uint32_t sector_count, uint8_t* drive) {
    for (uint8_t slot = 0; slot < kRamDiskSlots; ++slot) {
        StorageRamDisk& disk = gStorageRamDisks[slot];
        if (disk.sector_count != 0) continue;
        if (sector_count == 0 || !try_allocate(disk.data, uint64_t{sector_count} * kSectorBytes))
            return false;
        // Set only once the memory is there, so a failed allocation leaves the slot free.
        disk.sector_count = sector_count;
        *drive = kFirstRamDrive + slot;
        return true;
    }
    return false;
}

bool load_drive_bytes(uint8_t drive, uint32_t lba, void* buffer, uint64_t byte_count) {
    StorageRamDisk* disk = storage_find_ramdisk_by_drive(drive);
    if (!disk) return ek_platform_read_drive_bytes(drive, lba, buffer, byte_count);
    // An empty read of a RAM disk succeeds before the buffer and the range are looked at.
    if (byte_count == 0) return true;

    const uint8_t* source = ramdisk_bytes(*disk, lba, byte_count);
    if (!buffer || !source) return false;
    memcpy(buffer, source, static_cast<size_t>(byte_count));
    return true;
}

bool write_drive_bytes(uint8_t drive, uint32_t lba, const void* data, uint64_t byte_count) {
    if (!data || byte_count == 0 || byte_count % kSectorBytes != 0) return false;
    StorageRamDisk* disk = storage_find_ramdisk_by_drive(drive);
    if (!disk) return ek_platform_write_drive_bytes(drive, lba, data, byte_count);

    uint8_t* destination = ramdisk_bytes(*disk, lba, byte_count);
    if (!destination) return false;
    memcpy(destination, data, static_cast<size_t>(byte_count));
    return true;
}

bool query_drive_capacity(uint8_t drive, uint32_t* sector_count) {
    if (!sector_count) return false;
    const StorageRamDisk* disk = storage_find_ramdisk_by_drive(drive);
    if (!disk) return ek_platform_query_drive_capacity(drive, sector_count);
    *sector_count = disk->sector_count;
    return true;
}
