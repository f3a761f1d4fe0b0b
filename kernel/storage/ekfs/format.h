// EKFS on the disk: a superblock, a table of 32-bit cluster links, and a flat directory of whole paths.
//
// EKFS32 has a fixed directory region and is always rewritten whole. EKFS64 keeps its directory in a cluster
// chain and is updated file by file. All fields are little-endian; sectors count from the superblock.
#pragma once

#include "kernel/storage/ekfs/magic.h"
#include "kernel/storage/volume.h"

constexpr uint32_t kEkfsVersion = 1;
constexpr uint32_t kEkfs32MaxEntries = 256;
constexpr uint32_t kEkfs64MaxEntries = 65535;
constexpr uint32_t kEkfsFatStart = 1;  // where our writers put it; readers take it from the superblock
// The one size that EKFS32 writers use. Nothing else on such a volume tells a cluster size that is off when
// every file fits in a cluster, so a volume with another is not read.
constexpr uint32_t kEkfs32SectorsPerCluster = 8;

struct EkfsSuperblockHead {
    uint64_t magic;
    uint32_t version;
    uint32_t bytes_per_sector;
    uint32_t sectors_per_cluster;
    uint32_t fat_start;
    uint32_t fat_sectors;
} __attribute__((packed));

struct Ekfs32Superblock {
    EkfsSuperblockHead head;
    uint32_t directory_start;
    uint32_t directory_sectors;
    uint32_t data_start;
    uint32_t cluster_count;
    uint32_t entry_count;
    uint32_t total_sectors;
};

struct Ekfs64Superblock {
    EkfsSuperblockHead head;
    uint32_t data_start;
    uint32_t cluster_count;
    uint32_t directory_first_cluster;  // 0 when the directory is empty
    uint32_t directory_bytes;
    uint32_t entry_count;
    uint32_t total_sectors;
};

struct EkfsDirectoryEntry {
    char name[kMaxPathLength];  // a full-length name has no NUL; an empty one marks a free slot
    uint32_t first_cluster;     // 0 for an empty file
    uint32_t size;
    uint32_t flags;
    uint32_t reserved;
};

static_assert(offsetof(Ekfs32Superblock, directory_start) == 28 && sizeof(Ekfs32Superblock) == 52);
static_assert(offsetof(Ekfs64Superblock, data_start) == 28 && sizeof(Ekfs64Superblock) == 52);
static_assert(sizeof(EkfsDirectoryEntry) == 256);

constexpr uint32_t kEkfsSlotBytes = sizeof(EkfsDirectoryEntry);

// In both checks, 0 available sectors means no limit.
bool ekfs32_superblock_geometry_is_valid(const Ekfs32Superblock& superblock, uint32_t available_sectors);
bool ekfs64_superblock_geometry_is_valid(const Ekfs64Superblock& superblock, uint32_t available_sectors);

// Enough to name the volume in the device list; a mount checks the rest.
bool ekfs_superblock_is_recognised(const EkfsSuperblockHead& head, uint64_t magic);

// The sector after the last cluster.
template <typename Superblock>
uint64_t ekfs_used_sectors(const Superblock& superblock) {
    return superblock.data_start + uint64_t{superblock.cluster_count} * superblock.head.sectors_per_cluster;
}

uint32_t ekfs64_recommended_sectors_per_cluster(uint32_t volume_sectors);

// EKFS32 has the same slots.
void ekfs64_fill_directory_entry(uint8_t* slot, const FileEntry& entry, uint32_t first_cluster);

[[nodiscard]] bool ekfs64_write_superblock(const FilesystemState& volume, const Ekfs64Directory& directory);
