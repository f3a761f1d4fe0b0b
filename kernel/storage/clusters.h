// What EKFS and FAT have in common: an allocation table that links clusters into chains.
//
// Every transfer is checked against the volume's bounds, and neighbouring clusters move in one transfer.
#pragma once

#include "kernel/storage/volume.h"

// FAT has this byte in its boot sector and again at the start of its table.
constexpr uint8_t kFixedDiskMedia = 0xF8;

// The table entry of a cluster that no chain uses, on every kind of volume.
constexpr uint32_t kFreeCluster = 0;

// Sectors count from the start of the volume.
[[nodiscard]] bool volume_read(const FilesystemState& volume, uint64_t sector, void* buffer, uint64_t bytes);
[[nodiscard]] bool volume_write(const FilesystemState& volume, uint64_t sector, const void* data,
                                uint64_t bytes);

// The bytes of an allocation table for this many clusters, with its two reserved entries.
uint64_t allocation_table_bytes(FilesystemKind kind, uint64_t cluster_count);

inline uint64_t allocation_table_sectors(FilesystemKind kind, uint64_t cluster_count) {
    return divide_rounding_up(allocation_table_bytes(kind, cluster_count), kSectorBytes);
}

// The entry of a chain's last cluster.
uint32_t end_of_chain(FilesystemKind kind);

// FAT has eight values that end a chain, of which we write the highest.
bool fat_entry_is_end(FilesystemKind kind, uint32_t link);

// The value below those, which marks a cluster that no chain may use.
uint32_t fat_bad_cluster_mark(FilesystemKind kind);
inline bool fat_entry_is_bad(FilesystemKind kind, uint32_t link) {
    return link == fat_bad_cluster_mark(kind);
}

// Whether the entry ends a chain, on any kind of volume.
inline bool is_end_of_chain(FilesystemKind kind, uint32_t link) {
    return is_fat(kind) ? fat_entry_is_end(kind, link) : link == end_of_chain(kind);
}

uint32_t fat_entry_get(const uint8_t* table, FilesystemKind kind, uint32_t cluster);
void fat_entry_set(uint8_t* table, FilesystemKind kind, uint32_t cluster, uint32_t value);

// Fills in a new table: the reserved entries, and then one chain after the other.
void start_allocation_table(uint8_t* table, FilesystemKind kind);
void link_contiguous_chain(uint8_t* table, FilesystemKind kind, uint32_t first_cluster, uint32_t count);

// Reads the table unless it is cached already. Everything below needs the cache.
[[nodiscard]] bool load_fat_cache(FilesystemState& volume);

inline uint32_t cluster_link(const FilesystemState& volume, uint32_t cluster) {
    return fat_entry_get(volume.fat_cache.data(), volume.kind, cluster);
}

// The first `count` clusters along the links from `first`.
struct Chain {
    uint32_t first = 0;
    uint32_t count = 0;
};

// The cluster `steps` links further on, or 0 when the chain breaks before it.
uint32_t follow_chain(const FilesystemState& volume, uint32_t cluster, uint32_t steps);

[[nodiscard]] bool read_chain(const FilesystemState& volume, uint32_t first_cluster, uint64_t size,
                              ByteBuffer& content);

// Writes whole clusters, the last one filled up with zeros.
[[nodiscard]] bool ekfs64_write_chain_bytes(const FilesystemState& volume, uint32_t first_cluster,
                                            const ByteBuffer& content);

// How a volume's sectors divide between its allocation tables and its clusters.
struct ClusterPlan {
    uint32_t table_sectors = 0;  // of each copy
    uint32_t cluster_count = 0;  // 0 when the tables leave no room
};

ClusterPlan plan_clusters(FilesystemKind kind, uint32_t sectors, uint32_t table_copies,
                          uint32_t sectors_per_cluster);

// Gives each file of the table, in order, the next clusters from `first_cluster` on. Calls
// visit(entry, first cluster or 0, cluster count) and stops when that returns false.
template <typename Files, typename Visit>
bool for_each_packed_file(Files& files, uint32_t cluster_bytes, uint32_t first_cluster, Visit visit) {
    for (auto& entry : files) {
        const auto count = static_cast<uint32_t>(divide_rounding_up(entry.size, cluster_bytes));
        if (!visit(entry, count != 0 ? first_cluster : 0, count)) return false;
        first_cluster += count;
    }
    return true;
}

// The clusters that the files' contents take up at this cluster size.
uint64_t fs_used_cluster_count(const FileTable& files, uint32_t cluster_bytes);
