// Lays an EKFS volume out afresh from its file table, with the files packed in table order.
#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/ekfs.h"
#include "kernel/storage/ekfs/format.h"
#include "runtime/base/byte_cursor.h"

namespace {

// Fills in the chains and the directory slots of files packed from `first_cluster` on.
void describe_files(const FileTable& files, const FilesystemState& layout, uint32_t first_cluster,
                    uint8_t* table, uint8_t* slot) {
    // Both arguments point into buffers that the caller has sized: the slots need room for one
    // record per file, and the table for every cluster the walk reaches.
    start_allocation_table(table, layout.kind);
    for_each_packed_file(files, layout.cluster_bytes(), first_cluster,
                         [&](const FileEntry& entry, uint32_t first, uint32_t count) {
                             link_contiguous_chain(table, layout.kind, first, count);
                             ekfs64_fill_directory_entry(slot, entry, first);
                             // Moves on only for a file that is visited, so the slots lie side by
                             // side from the first on. A mount relies on that for EKFS32, where a
                             // used slot beyond the entry count refuses the volume.
                             slot += kEkfsSlotBytes;
                             return true;
                         });
}

// The same place on the disk, without files or a layout yet.
FilesystemState blank_copy(const FilesystemState& volume) {
    FilesystemState fresh(volume.extent(), volume.volume_flags);
    fresh.mounted = true;
    fresh.kind = volume.kind;
    fresh.total_sectors = volume.total_sectors;
    fresh.sectors_per_cluster = volume.sectors_per_cluster;
    // A volume that was read with its table elsewhere has it moved here by the rewrite.
    fresh.ekfs.fat_start = kEkfsFatStart;
    return fresh;
}

// The files keep their order, and the gaps that deletes left in the table go, as they have on the disk.
void adopt_layout(FilesystemState& volume, FilesystemState fresh, uint32_t first_file_cluster) {
    // The files must leave `volume` before the assignment below replaces it, or their contents
    // would be lost with the old state.
    fresh.files = ek::move(volume.files);
    fresh.files.close_gaps();
    volume = ek::move(fresh);
    // The same walk, start and cluster size as in describe_files, so memory gets the very clusters
    // that the slots on the disk name. It runs only after the writes succeeded; until then the
    // entries keep their old clusters.
    for_each_packed_file(volume.files, volume.cluster_bytes(), first_file_cluster,
                         [](FileEntry& entry, uint32_t first, uint32_t count) {
                             entry.first_cluster = first;
                             entry.cluster_count = count;
                             return true;
                         });
}

bool plan_ekfs64(FilesystemState& fresh, const FileTable& files) {
    // Keeps the unsigned subtraction below from wrapping round.
    if (fresh.total_sectors <= kEkfsFatStart) return false;
    // A rewrite may enlarge the clusters but never makes them smaller.
    fresh.sectors_per_cluster =
        ek::max(fresh.sectors_per_cluster, ekfs64_recommended_sectors_per_cluster(fresh.total_sectors));
    const ClusterPlan plan =
        plan_clusters(fresh.kind, fresh.total_sectors - kEkfsFatStart, 1, fresh.sectors_per_cluster);
    fresh.cluster_count = plan.cluster_count;
    fresh.data_start = kEkfsFatStart + plan.table_sectors;

    EkfsLayout& layout = fresh.ekfs;
    layout.fat_sectors = plan.table_sectors;
    // Counts files and not table slots, since the packed directory has no gaps. At the limit of
    // 65535 files this is 16776960 bytes, well within 32 bits.
    layout.directory.bytes = static_cast<uint32_t>(files.size() * kEkfsSlotBytes);
    layout.directory.first_cluster = files.size() != 0 ? kFirstCluster : 0;

    // The directory lives in clusters too, so it competes with the files for room. With 4096-byte
    // clusters, 20 files have 5120 bytes of slots, which take two clusters.
    const uint64_t needed =
        fresh.clusters_for(layout.directory.bytes) + fs_used_cluster_count(files, fresh.cluster_bytes());
    // Everything is packed from the first cluster on, so the free ones begin here. On a volume
    // filled exactly this lies past the end, and the search for a free cluster then starts from
    // the first.
    layout.next_free_hint = static_cast<uint32_t>(kFirstCluster + needed);
    return fresh.data_start < fresh.total_sectors && needed <= fresh.cluster_count;
}

}  // namespace

// The table is only as large as the files need, so the volume grows and shrinks with its contents.
WriteOutcome ekfs32_rewrite(FilesystemState& volume) {
    const FileTable& files = volume.files;
    const uint64_t clusters = fs_used_cluster_count(files, volume.cluster_bytes());
    const uint64_t fat_sectors = allocation_table_sectors(volume.kind, clusters);
    // Superblock, table, directory and data follow one another. With 512-byte sectors, a
    // one-sector table, three files and ten clusters of 8 sectors, the directory takes sectors 2
    // and 3, the data starts at 4 and the image is 84 sectors long.
    const uint64_t directory_start = kEkfsFatStart + fat_sectors;
    const uint64_t directory_sectors = divide_rounding_up(files.size() * kEkfsSlotBytes, kSectorBytes);
    const uint64_t data_start = directory_start + directory_sectors;
    const uint64_t image_sectors = data_start + clusters * volume.sectors_per_cluster;

    ByteBuffer image;
    // Passing this check also bounds every sector number and count below, so their casts to 32
    // bits lose nothing.
    if (image_sectors > volume.total_sectors || !try_allocate(image, image_sectors * kSectorBytes)) {
        return WriteOutcome::Refused;
    }
    const auto sector_at = [&](uint64_t sector) { return image.data() + sector * kSectorBytes; };

    FilesystemState fresh = blank_copy(volume);
    fresh.ekfs.fat_sectors = static_cast<uint32_t>(fat_sectors);
    fresh.data_start = static_cast<uint32_t>(data_start);
    fresh.cluster_count = static_cast<uint32_t>(clusters);

    const Ekfs32Superblock superblock = {
        .head = {kEkfs32Magic, kEkfsVersion, kSectorBytes, fresh.sectors_per_cluster, kEkfsFatStart,
                 fresh.ekfs.fat_sectors},
        .directory_start = static_cast<uint32_t>(directory_start),
        .directory_sectors = static_cast<uint32_t>(directory_sectors),
        .data_start = fresh.data_start,
        .cluster_count = fresh.cluster_count,
        .entry_count = static_cast<uint32_t>(files.size()),
        .total_sectors = fresh.total_sectors,
    };
    ek::store_le(image.data(), superblock);
    describe_files(files, fresh, kFirstCluster, sector_at(kEkfsFatStart), sector_at(directory_start));
    for_each_packed_file(files, fresh.cluster_bytes(), kFirstCluster,
                         [&](const FileEntry& entry, uint32_t first, uint32_t count) {
                             // An empty file owns no cluster, so there is no place in the image to
                             // copy to.
                             if (count != 0) {
                                 memcpy(sector_at(fresh.cluster_sector(first)), entry.data.data(),
                                        entry.size);
                             }
                             return true;
                         });

    // The whole image goes out in one request, which may have reached the disk in part when it
    // fails. The volume in memory is still as it was.
    if (!volume_write(volume, 0, image.data(), image.size())) return WriteOutcome::Torn;
    adopt_layout(volume, ek::move(fresh), kFirstCluster);
    return WriteOutcome::Done;
}

// The directory takes the first clusters and the files follow it.
WriteOutcome ekfs64_rewrite(FilesystemState& volume) {
    const FileTable& files = volume.files;
    FilesystemState fresh = blank_copy(volume);
    EkfsLayout& layout = fresh.ekfs;
    ByteBuffer& table = fresh.fat_cache;
    ByteBuffer directory;
    // Everything that can be refused comes before the first write, so Refused means that the disk
    // is untouched.
    if (!plan_ekfs64(fresh, files) || !try_allocate(table, uint64_t{layout.fat_sectors} * kSectorBytes) ||
        !try_allocate(layout.dirty_fat_sectors, layout.fat_sectors) ||
        !try_allocate(directory, layout.directory.bytes)) {
        return WriteOutcome::Refused;
    }

    const uint32_t directory_clusters = fresh.clusters_for(layout.directory.bytes);
    const uint32_t first_file_cluster = kFirstCluster + directory_clusters;
    // The directory's chain is not among the packed files, so describe_files does not link it.
    link_contiguous_chain(table.data(), fresh.kind, kFirstCluster, directory_clusters);
    describe_files(files, fresh, first_file_cluster, table.data(), directory.data());

    const auto write_file = [&](const FileEntry& entry, uint32_t first, uint32_t) {
        // Goes through `fresh`, because the cluster size and the start of the data may differ from
        // those of `volume`.
        return ekfs64_write_chain_bytes(fresh, first, entry.data);
    };
    // The new layout is written over the old one in place, so a failure at any of these steps is
    // Torn. The superblock goes last, once all that it points to is written.
    if (!for_each_packed_file(files, fresh.cluster_bytes(), first_file_cluster, write_file) ||
        !ekfs64_write_chain_bytes(fresh, layout.directory.first_cluster, directory) ||
        !volume_write(fresh, layout.fat_start, table.data(), table.size()) ||
        !ekfs64_write_superblock(fresh, layout.directory)) {
        return WriteOutcome::Torn;
    }
    // `layout` and `table` refer into `fresh` and must not be used after this move.
    adopt_layout(volume, ek::move(fresh), first_file_cluster);
    return WriteOutcome::Done;
}
