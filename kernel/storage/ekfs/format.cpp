// Checking and encoding the records of EKFS.
#include "kernel/storage/ekfs/format.h"

#include "kernel/storage/clusters.h"
#include "runtime/base/byte_cursor.h"
#include "runtime/base/cstring.h"

namespace {

constexpr uint32_t kSectorsPerClusterLimit = 0x800000;  // from here a cluster's bytes overflow 32 bits

// The table must cover the clusters and lie between the superblock and `next_region`, and the clusters must
// end inside the volume.
//
// Our writers put each region straight after the one before it, and make clusters of a power of two sectors,
// so anything else is a field that is off: read as it stands, every file would be read from the wrong
// sectors, and the next write would make that permanent.
template <typename Superblock>
bool regions_are_valid(const Superblock& superblock, uint32_t next_region, uint32_t available_sectors) {
    const EkfsSuperblockHead& head = superblock.head;
    return head.sectors_per_cluster < kSectorsPerClusterLimit &&
           __builtin_popcount(head.sectors_per_cluster) == 1 && head.fat_start != 0 &&
           superblock.cluster_count <= UINT32_MAX - kFirstCluster &&
           allocation_table_sectors(FilesystemKind::Ekfs32, superblock.cluster_count) <= head.fat_sectors &&
           uint64_t{head.fat_start} + head.fat_sectors == next_region &&
           ekfs_used_sectors(superblock) <= (available_sectors != 0 ? available_sectors : UINT32_MAX);
}

}  // namespace

bool ekfs_superblock_is_recognised(const EkfsSuperblockHead& head, uint64_t magic) {
    return head.magic == magic && head.version == kEkfsVersion && head.bytes_per_sector == kSectorBytes &&
           head.sectors_per_cluster != 0;
}

bool ekfs32_superblock_geometry_is_valid(const Ekfs32Superblock& superblock, uint32_t available_sectors) {
    return ekfs_superblock_is_recognised(superblock.head, kEkfs32Magic) &&
           superblock.head.sectors_per_cluster == kEkfs32SectorsPerCluster &&
           regions_are_valid(superblock, superblock.directory_start, available_sectors) &&
           superblock.entry_count <= kEkfs32MaxEntries &&
           superblock.entry_count * kEkfsSlotBytes <= uint64_t{superblock.directory_sectors} * kSectorBytes &&
           uint64_t{superblock.directory_start} + superblock.directory_sectors == superblock.data_start;
}

// A directory that is not the entries' size would be read as fewer entries, and the volume as emptier
// than it is. The writers give the clusters every sector after the table that a whole cluster fills, so
// a cluster size that is off leaves the layout's end short of the total, or past it.
bool ekfs64_superblock_geometry_is_valid(const Ekfs64Superblock& superblock, uint32_t available_sectors) {
    const uint64_t end = ekfs_used_sectors(superblock);
    return ekfs_superblock_is_recognised(superblock.head, kEkfs64Magic) &&
           regions_are_valid(superblock, superblock.data_start, available_sectors) &&
           end <= superblock.total_sectors &&
           superblock.total_sectors - end < superblock.head.sectors_per_cluster &&
           superblock.entry_count <= kEkfs64MaxEntries &&
           superblock.directory_bytes == uint64_t{superblock.entry_count} * kEkfsSlotBytes;
}

uint32_t ekfs64_recommended_sectors_per_cluster(uint32_t volume_sectors) {
    // Keeps the allocation table, which is held in memory, below 128 MiB.
    constexpr uint64_t kTableBytesLimit = 0x7FFFFF9;
    uint32_t sectors_per_cluster = 8;
    while (divide_rounding_up(volume_sectors, sectors_per_cluster) * sizeof(uint32_t) >= kTableBytesLimit) {
        sectors_per_cluster *= 2;
    }
    return sectors_per_cluster;
}

void ekfs64_fill_directory_entry(uint8_t* slot, const FileEntry& entry, uint32_t first_cluster) {
    EkfsDirectoryEntry record = {{}, first_cluster, entry.size, entry.flags, 0};
    memcpy(record.name, entry.path, strlen(entry.path));
    ek::store_le(slot, record);
}

bool ekfs64_write_superblock(const FilesystemState& volume, const Ekfs64Directory& directory) {
    const EkfsLayout& layout = volume.ekfs;
    const Ekfs64Superblock superblock = {
        .head = {kEkfs64Magic, kEkfsVersion, kSectorBytes, volume.sectors_per_cluster, layout.fat_start,
                 layout.fat_sectors},
        .data_start = volume.data_start,
        .cluster_count = volume.cluster_count,
        .directory_first_cluster = directory.first_cluster,
        .directory_bytes = directory.bytes,
        .entry_count = directory.bytes / kEkfsSlotBytes,
        .total_sectors = volume.total_sectors,
    };
    Sector sector;
    ek::store_le(sector.bytes, superblock);
    return volume_write(volume, 0, sector.bytes, kSectorBytes);
}
