// A partition's room to move, shrink and grow, taken from the table on the disk.
#pragma once

#include "kernel/storage/partition/table.h"

struct StoragePartitionGeometry {
    StoragePartitionTable table;
    uint32_t start_lba = 0;
    uint32_t end_lba = 0;  // the last sector
    uint32_t sector_count = 0;
    uint32_t free_before = 0;
    uint32_t free_after = 0;
    uint32_t minimum_sectors = 0;  // what the file system inside needs; 1 for unknown content
    uint32_t growth_limit = 0;
};

[[nodiscard]] bool storage_build_partition_geometry(const StorageDevice& device,
                                                    StoragePartitionGeometry& geometry);
