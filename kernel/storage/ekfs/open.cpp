// Reads an EKFS superblock and directory into a volume.
#include "kernel/storage/cluster_census.h"
#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/ekfs.h"
#include "kernel/storage/ekfs/format.h"
#include "kernel/storage/ekfs/links.h"
#include "runtime/base/byte_cursor.h"

namespace {

template <typename Superblock>
void adopt_geometry(FilesystemState& volume, const Superblock& superblock) {
    volume.sectors_per_cluster = superblock.head.sectors_per_cluster;
    volume.ekfs.fat_start = superblock.head.fat_start;
    volume.ekfs.fat_sectors = superblock.head.fat_sectors;
    volume.data_start = superblock.data_start;
    volume.cluster_count = superblock.cluster_count;

    const uint32_t total =
        ek::max(static_cast<uint32_t>(ekfs_used_sectors(superblock)), superblock.total_sectors);
    if (volume.available_sectors == 0) volume.available_sectors = total;
    volume.total_sectors = ek::min(total, volume.available_sectors);
}

// An EKFS64 change has a file's whole chain in the table before any slot names it, so a chain that ends
// before its file does was never written so and refuses the volume. On EKFS32 that file is damaged and cannot
// be read, which the census finds.
bool chain_is_plausible(const FilesystemState& volume, uint32_t first_cluster, uint32_t size) {
    if (size == 0) return first_cluster == 0;
    const uint32_t clusters = volume.clusters_for(size);
    const uint32_t steps = volume.kind == FilesystemKind::Ekfs64 ? clusters - 1 : 0;
    return clusters <= volume.cluster_count && follow_chain(volume, first_cluster, steps) != 0;
}

// EKFS64 closes gaps in its directory by shifting the later slots down in place. Cut short, that leaves the
// last slots written once more in the sectors that follow, which is no reason to refuse the volume.
bool is_left_over_copy(const FilesystemState& volume, const FileEntry& entry,
                       size_t files_in_earlier_sectors) {
    const size_t index = volume.files.find(entry.path);
    return volume.kind == FilesystemKind::Ekfs64 && index < files_in_earlier_sectors &&
           volume.files[index].first_cluster == entry.first_cluster && volume.files[index].size == entry.size;
}

// Every writer empties a slot whole. One whose name begins with 0 but that still holds a cluster, a size or
// the rest of a name is a file that lost the first byte of its name.
bool is_stray_slot(const uint8_t* slot) {
    if (slot[0] != '\0') return false;
    for (size_t i = 1; i < kEkfsSlotBytes; ++i) {
        if (slot[i] != 0) return true;
    }
    return false;
}

bool add_files(FilesystemState& volume, const ByteBuffer& directory) {
    size_t files_in_earlier_sectors = 0;
    for (size_t offset = 0; offset + kEkfsSlotBytes <= directory.size(); offset += kEkfsSlotBytes) {
        if (offset % kSectorBytes == 0) files_in_earlier_sectors = volume.files.size();
        const auto record = ek::load_le<EkfsDirectoryEntry>(directory.data() + offset);
        if (is_stray_slot(directory.data() + offset)) hold_for_stray_record(volume);
        if (record.name[0] == '\0') continue;
        if (!chain_is_plausible(volume, record.first_cluster, record.size)) return false;

        // A full-length name has no NUL. Our writers store paths as they are kept, so any other name was
        // read from the wrong sectors.
        const ek::string_view name(record.name, sizeof record.name);
        const ek::string_view stored = name.substr(0, name.find('\0'));
        FileEntry entry;
        if (!normalize_path(stored, entry.path) || stored != entry.path) return false;
        entry.size = record.size;
        entry.flags = record.flags & ~kFileDirectory;
        entry.first_cluster = record.first_cluster;
        entry.cluster_count = volume.clusters_for(record.size);
        if (is_left_over_copy(volume, entry, files_in_earlier_sectors)) continue;
        if (!volume.files.append(ek::move(entry))) return false;
    }
    return true;
}

// The slots after the entry count are empty. A file in one of them means that the count is off, and the
// next rewrite would leave that file out.
bool only_counted_slots_are_used(const ByteBuffer& directory, uint32_t entry_count) {
    for (size_t offset = size_t{entry_count} * kEkfsSlotBytes; offset < directory.size();
         offset += kEkfsSlotBytes) {
        if (directory[offset] != '\0') return false;
    }
    return true;
}

bool open_ekfs32(FilesystemState& volume, const Ekfs32Superblock& superblock) {
    if (!ekfs32_superblock_geometry_is_valid(superblock, volume.available_sectors)) return false;
    volume.kind = FilesystemKind::Ekfs32;
    volume.files.set_limit(kEkfs32MaxEntries);
    adopt_geometry(volume, superblock);

    const uint64_t region_bytes = uint64_t{superblock.directory_sectors} * kSectorBytes;
    ByteBuffer directory;
    return try_allocate(directory, ek::min(region_bytes, uint64_t{kEkfs32MaxEntries} * kEkfsSlotBytes)) &&
           volume_read(volume, superblock.directory_start, directory.data(), directory.size()) &&
           only_counted_slots_are_used(directory, superblock.entry_count) && add_files(volume, directory) &&
           load_fat_cache(volume) && check_cluster_chains(volume);
}

bool open_ekfs64(FilesystemState& volume, const Ekfs64Superblock& superblock) {
    if (!ekfs64_superblock_geometry_is_valid(superblock, volume.available_sectors)) return false;
    volume.kind = FilesystemKind::Ekfs64;
    volume.files.set_limit(kEkfs64MaxEntries);
    adopt_geometry(volume, superblock);

    EkfsLayout& layout = volume.ekfs;
    layout.directory = {superblock.directory_first_cluster, superblock.directory_bytes};
    layout.next_free_hint = kFirstCluster;
    const Chain directory_chain = {layout.directory.first_cluster,
                                   volume.clusters_for(layout.directory.bytes)};

    ByteBuffer directory;
    return load_fat_cache(volume) &&
           try_allocate(layout.dirty_fat_sectors, volume.fat_cache.size() / kSectorBytes) &&
           chain_is_plausible(volume, layout.directory.first_cluster, layout.directory.bytes) &&
           read_chain(volume, layout.directory.first_cluster, layout.directory.bytes, directory) &&
           add_files(volume, directory) &&
           check_cluster_chains(volume, directory_chain, ekfs64_release_cluster);
}

}  // namespace

bool fs_load_ekfs_volume(FilesystemState& volume, const DriveExtent& extent, uint32_t volume_flags) {
    Sector sector;
    if (!read_sector(extent.drive, extent.start_lba, sector)) return false;

    volume = FilesystemState(extent, volume_flags);
    volume.mounted = ek::load_le<uint64_t>(sector.bytes) == kEkfs64Magic
                         ? open_ekfs64(volume, ek::load_le<Ekfs64Superblock>(sector.bytes))
                         : open_ekfs32(volume, ek::load_le<Ekfs32Superblock>(sector.bytes));
    return volume.mounted;
}
