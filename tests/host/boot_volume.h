// Finds a disk image's boot volume, as the boot stage does on the machine.
#pragma once

#include "kernel/core/platform/platform.h"
#include "kernel/storage/partition/table.h"
#include "kernel/storage/volume.h"
#include "tests/host/simulated_pc.h"

namespace host {

// The first EKFS partition, or no sectors. Call it while no SimulatedPc exists.
inline DriveExtent find_boot_volume(std::span<uint8_t> disk) {
    const SimulatedPc pc({.screen_width = 0, .boot_disk = disk});
    StoragePartitionTable table;
    if (storage_read_partition_table(kPlatformBootDrive, disk.size() / kSectorBytes, table)) {
        for (const PartitionEntry& entry : table.partitions) {
            const DriveExtent extent = table.extent_of(entry);
            if (entry.is_sound() && is_ekfs(storage_detect_volume_filesystem(extent))) return extent;
        }
    }
    return {};
}

}  // namespace host
