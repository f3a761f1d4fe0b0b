// Allocation tables and transfers along cluster chains.
#include "kernel/storage/clusters.h"

#include "runtime/base/byte_cursor.h"

namespace {

constexpr uint32_t kFat32EntryMask = 0x0FFFFFFF;  // the top four bits are reserved
constexpr uint32_t kFat12EntryMask = 0xFFF;
constexpr uint32_t kFatEndValues = 8;  // the highest values of an entry, which end a chain

// A damaged partition entry may reach past sector 2^32, where the number would wrap onto other data.
bool is_inside(const FilesystemState& volume, uint64_t sector, uint64_t bytes) {
    // Both sums are made in 64 bits, so they show an overrun instead of wrapping, and `end` is the
    // first sector after the transfer. Passing this test is what lets `volume_read` and
    // `volume_write` narrow the drive's sector number to 32 bits without losing any of it.
    const uint64_t end = sector + divide_rounding_up(bytes, kSectorBytes);
    return end <= volume.available_sectors && volume.start_lba + end <= UINT32_MAX;
}

// Splits the first `size` bytes of a chain into runs of neighbouring clusters and calls
// transfer(first sector, offset in the content, byte count) for each.
template <typename Transfer>
bool for_each_run(const FilesystemState& volume, uint32_t cluster, uint64_t size, Transfer transfer) {
    // The inner loop leaves `cluster` on the last cluster of the run, so the step here follows the
    // link that leaves the run. A size of zero succeeds without looking at `cluster`.
    for (uint64_t offset = 0; offset < size; cluster = cluster_link(volume, cluster)) {
        // Checked before the number is turned into a sector: a chain that leaves the volume before
        // `size` bytes are covered fails here, after the earlier runs have already been
        // transferred.
        if (!volume.has_cluster(cluster)) return false;
        const uint64_t sector = volume.cluster_sector(cluster);
        uint64_t bytes = volume.cluster_bytes();
        // With clusters of 4096 bytes, a size of 10000 and the chain 5, 6, 9, the first run covers
        // 5 and 6 (offset 0, 8192 bytes) and the second covers 9 (offset 8192, 1808 bytes). The
        // size test comes first, so a run never grows past the last cluster that the content
        // needs.
        while (offset + bytes < size && cluster_link(volume, cluster) == cluster + 1 &&
               volume.has_cluster(cluster + 1)) {
            ++cluster;
            bytes += volume.cluster_bytes();
        }
        bytes = ek::min(bytes, size - offset);
        if (!transfer(sector, static_cast<size_t>(offset), static_cast<size_t>(bytes))) return false;
        offset += bytes;
    }
    return true;
}

// Writes whole clusters straight from `data` and the remainder through a zeroed buffer of one
// cluster, since writing a full cluster from `data` would read past its end. Only the last run of
// a chain can have a remainder, because `for_each_run` shortens no other.
bool write_padded_run(const FilesystemState& volume, uint64_t sector, const uint8_t* data, size_t bytes) {
    const size_t rest = bytes % volume.cluster_bytes();
    const size_t whole = bytes - rest;
    if (whole != 0 && !volume_write(volume, sector, data, whole)) return false;
    if (rest == 0) return true;

    ByteBuffer last_cluster;
    if (!try_allocate(last_cluster, volume.cluster_bytes())) return false;
    memcpy(last_cluster.data(), data + whole, rest);
    return volume_write(volume, sector + whole / kSectorBytes, last_cluster.data(), last_cluster.size());
}

}  // namespace

bool volume_read(const FilesystemState& volume, uint64_t sector, void* buffer, uint64_t bytes) {
    return is_inside(volume, sector, bytes) &&
           load_drive_bytes(volume.drive, static_cast<uint32_t>(volume.start_lba + sector), buffer, bytes);
}

bool volume_write(const FilesystemState& volume, uint64_t sector, const void* data, uint64_t bytes) {
    return is_inside(volume, sector, bytes) &&
           write_drive_bytes(volume.drive, static_cast<uint32_t>(volume.start_lba + sector), data, bytes);
}

uint64_t allocation_table_bytes(FilesystemKind kind, uint64_t cluster_count) {
    // Clusters are numbered from `kFirstCluster`, so the table also has entries for the numbers
    // below it.
    const uint64_t entries = cluster_count + kFirstCluster;
    // Twelve bits are one and a half bytes: 5 entries take 7.5, rounded up to 8. The rounding
    // keeps the 16-bit access to a last, even entry inside the table.
    if (kind == FilesystemKind::Fat12) return divide_rounding_up(entries * 3, 2);
    return entries * (kind == FilesystemKind::Fat16 ? sizeof(uint16_t) : sizeof(uint32_t));
}

// The value has every usable bit of an entry set, so the functions below also use it as the
// entry's mask.
uint32_t end_of_chain(FilesystemKind kind) {
    switch (kind) {
        case FilesystemKind::Fat12: return kFat12EntryMask;
        case FilesystemKind::Fat16: return UINT16_MAX;
        case FilesystemKind::Fat32: return kFat32EntryMask;
        default: return UINT32_MAX;
    }
}

bool fat_entry_is_end(FilesystemKind kind, uint32_t link) {
    // For FAT12 this is anything above 0xFFF - 8 = 0xFF7, so 0xFF8 to 0xFFF. The bad mark is the
    // value just below that range.
    return link > end_of_chain(kind) - kFatEndValues;
}

uint32_t fat_bad_cluster_mark(FilesystemKind kind) {
    return end_of_chain(kind) - kFatEndValues;
}

// Two FAT12 entries share three bytes: the even one has the low twelve bits of its 16-bit word, the odd
// one the high twelve.
uint32_t fat_entry_get(const uint8_t* table, FilesystemKind kind, uint32_t cluster) {
    const size_t index = cluster;
    switch (kind) {
        case FilesystemKind::Fat12:
            // Entry 4 starts at byte 6 with no shift, entry 5 at byte 7 with a shift of 4; byte 7
            // holds four bits of each.
            return (ek::load_le<uint16_t>(table + index + index / 2) >> (index % 2 * 4)) & kFat12EntryMask;
        case FilesystemKind::Fat16: return ek::load_le<uint16_t>(table + index * 2);
        default: return ek::load_le<uint32_t>(table + index * 4) & end_of_chain(kind);
    }
}

void fat_entry_set(uint8_t* table, FilesystemKind kind, uint32_t cluster, uint32_t value) {
    const size_t index = cluster;
    const uint32_t mask = end_of_chain(kind);
    if (kind == FilesystemKind::Fat12) {
        uint8_t* word = table + index + index / 2;
        const unsigned shift = index % 2 * 4;
        // Keeps the four bits of the word that belong to the neighbouring entry.
        const uint32_t kept = ek::load_le<uint16_t>(word) & ~(mask << shift);
        ek::store_le(word, static_cast<uint16_t>(kept | (value & mask) << shift));
    } else if (kind == FilesystemKind::Fat16) {
        ek::store_le(table + index * 2, static_cast<uint16_t>(value));
    } else {
        uint8_t* word = table + index * 4;
        // On FAT32 the reserved top four bits stay as they were found; where the mask is all ones,
        // the whole entry is replaced.
        ek::store_le(word, (ek::load_le<uint32_t>(word) & ~mask) | (value & mask));
    }
}

void start_allocation_table(uint8_t* table, FilesystemKind kind) {
    fat_entry_set(table, kind, 0, end_of_chain(kind));
    fat_entry_set(table, kind, 1, end_of_chain(kind));
    // Must follow the entry writes above, which would overwrite this byte.
    if (is_fat(kind)) table[0] = kFixedDiskMedia;
}

// A first cluster of 10 and a count of 3 give 10 to 11, 11 to 12, and 12 the end mark. A count of
// zero writes nothing.
void link_contiguous_chain(uint8_t* table, FilesystemKind kind, uint32_t first_cluster, uint32_t count) {
    for (uint32_t cluster = first_cluster; count > 0; ++cluster, --count) {
        fat_entry_set(table, kind, cluster, count > 1 ? cluster + 1 : end_of_chain(kind));
    }
}

bool load_fat_cache(FilesystemState& volume) {
    // A loaded table is kept, since it may hold changes that are not on the disk yet.
    if (!volume.fat_cache.empty()) return true;

    // The cache is whole sectors, so that any of them can be written straight from it.
    const FatGeometry& fat = volume.fat;
    const uint32_t start = is_fat(volume.kind) ? fat.reserved_sectors + fat.active_table * fat.sectors_per_fat
                                               : volume.ekfs.fat_start;
    ByteBuffer table;
    if (!try_allocate(table, allocation_table_sectors(volume.kind, volume.cluster_count) * kSectorBytes) ||
        !volume_read(volume, start, table.data(),
                     allocation_table_bytes(volume.kind, volume.cluster_count))) {
        return false;
    }
    // Set only after the whole read succeeded, so a failure leaves the cache empty and a later
    // call tries again.
    volume.fat_cache = ek::move(table);
    volume.ekfs.free_clusters = {};  // counted from the table that they describe
    return true;
}

// Returns the cluster `steps` links further on, or 0 when the chain leaves the volume first. The
// step count bounds the walk even on a chain that loops.
uint32_t follow_chain(const FilesystemState& volume, uint32_t cluster, uint32_t steps) {
    for (; steps > 0 && volume.has_cluster(cluster); --steps) {
        cluster = cluster_link(volume, cluster);
    }
    return volume.has_cluster(cluster) ? cluster : 0;
}

bool read_chain(const FilesystemState& volume, uint32_t first_cluster, uint64_t size, ByteBuffer& content) {
    // No chain can hold more than all the clusters together, so a damaged size is refused before
    // any memory is asked for.
    if (size > uint64_t{volume.cluster_count} * volume.cluster_bytes()) return false;
    ByteBuffer bytes;
    const auto read_run = [&](uint64_t sector, size_t offset, size_t count) {
        return volume_read(volume, sector, bytes.data() + offset, count);
    };
    if (!try_allocate(bytes, size) || !for_each_run(volume, first_cluster, size, read_run)) return false;
    // `content` changes only once every run has been read; on failure the caller keeps what it
    // had.
    content = ek::move(bytes);
    return true;
}

// Follows the links already in the cached table and changes none, so the chain must be long enough
// for the content beforehand.
bool ekfs64_write_chain_bytes(const FilesystemState& volume, uint32_t first_cluster,
                              const ByteBuffer& content) {
    return for_each_run(volume, first_cluster, content.size(),
                        [&](uint64_t sector, size_t offset, size_t count) {
                            return write_padded_run(volume, sector, content.data() + offset, count);
                        });
}

// More clusters need a larger table, which leaves room for fewer clusters. The back and forth either
// settles or ends up alternating between two sizes, of which only the larger covers its clusters.
ClusterPlan plan_clusters(FilesystemKind kind, uint32_t sectors, uint32_t table_copies,
                          uint32_t sectors_per_cluster) {
    constexpr int kMaxRounds = 64;
    const auto plan_for = [&](uint64_t table_sectors) {
        const uint64_t tables = table_sectors * table_copies;
        // Tables that would fill the volume leave zero clusters; the subtraction would wrap
        // otherwise.
        const uint64_t clusters = tables < sectors ? (sectors - tables) / sectors_per_cluster : 0;
        return ClusterPlan{static_cast<uint32_t>(table_sectors), static_cast<uint32_t>(clusters)};
    };

    // Starts from no table at all, which gives the most clusters. For FAT16 with 1000 sectors of
    // 512 bytes, two copies and one sector per cluster: 1000 clusters need 4 table sectors, which
    // leave 992 clusters; those need 4 again, and the plan is settled.
    ClusterPlan plan = plan_for(0);
    for (int round = 1;; ++round) {
        const ClusterPlan next = plan_for(allocation_table_sectors(kind, plan.cluster_count));
        if (next.cluster_count == plan.cluster_count) return next;
        if (round == kMaxRounds) return next.table_sectors > plan.table_sectors ? next : plan;
        plan = next;
    }
}

uint64_t fs_used_cluster_count(const FileTable& files, uint32_t cluster_bytes) {
    uint64_t used = 0;
    for (const FileEntry& entry : files) {
        // Each file is rounded up by itself: with 4096-byte clusters, sizes of 0, 1 and 4097 count
        // as 0, 1 and 2.
        used += divide_rounding_up(entry.size, cluster_bytes);
    }
    return used;
}
