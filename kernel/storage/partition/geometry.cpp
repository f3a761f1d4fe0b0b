// Measures the room around a partition.
#include "kernel/storage/partition/geometry.h"

#include "kernel/storage/volume.h"

// Reads the partition table anew from the disk, refuses a device whose table kind has changed or
// whose range leaves the usable area, then narrows that area to the free room around the
// partition. The probe of the content sets the smallest size. Room is half-open and 64 bits wide,
// so adding one to a last sector cannot wrap.
bool storage_build_partition_geometry(const StorageDevice& device, StoragePartitionGeometry& geometry) {
    const DriveExtent& extent = device.extent;
    const StorageDevice* disk = storage_find_whole_disk_device(extent.drive);
    StoragePartitionTable& table = geometry.table;
    if (!device.is_partition() || device.is_left_alone() || !disk ||
        !storage_read_partition_table(extent.drive, disk->extent.sector_count, table) ||
        table.kind != device.table_kind) {
        return false;
    }

    uint64_t room_start = table.first_usable_lba;
    uint64_t room_end = uint64_t{table.last_usable_lba} + 1;
    if (extent.start_lba < room_start || extent.end() > room_end) return false;
    for (const PartitionEntry& other : table.partitions) {
        // Unlisted and damaged entries take up room too. With usable sectors from 34, a neighbour
        // at 100 to 199 and this partition at 300, room_start becomes 200 and free_before 100.
        if (other.last_lba < extent.start_lba) room_start = ek::max(room_start, other.last_lba + 1);
        if (other.first_lba >= extent.end()) room_end = ek::min(room_end, other.first_lba);
    }

    // A first sector that cannot be read is not taken for an empty partition, free to shrink.
    VolumeProbe content;
    if (!storage_probe_volume(extent, content)) return false;

    geometry.start_lba = extent.start_lba;
    geometry.end_lba = static_cast<uint32_t>(extent.end() - 1);
    geometry.sector_count = extent.sector_count;
    geometry.free_before = static_cast<uint32_t>(extent.start_lba - room_start);
    geometry.free_after = static_cast<uint32_t>(room_end - extent.end());
    geometry.minimum_sectors = ek::max(content.needed_sectors, uint32_t{1});
    geometry.growth_limit = extent.sector_count + geometry.free_after;
    return true;
}
