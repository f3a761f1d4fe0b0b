// File operations on an open volume, and the choice between the file systems.
#include "kernel/storage/volume.h"

#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/ekfs.h"
#include "kernel/storage/ekfs/format.h"
#include "kernel/storage/ekfs/update.h"
#include "kernel/storage/fat/fat.h"
#include "kernel/storage/fat/stamps.h"
#include "runtime/base/byte_cursor.h"

namespace {

constexpr size_t kFreshVolumeMaxEntries = 256;

WriteOutcome rewrite(FilesystemState& volume) {
    if (is_fat(volume.kind)) return fat_rewrite(volume);
    return volume.kind == FilesystemKind::Ekfs64 ? ekfs64_rewrite(volume) : ekfs32_rewrite(volume);
}

// Comes before the file table changes. `index` is the file to be replaced or deleted, or kNoFile for a new
// one. Afterwards the file must be looked up again: on EKFS64 the indices may have changed.
bool prepare_change(FilesystemState& volume, size_t index) {
    if (volume.kind == FilesystemKind::Ekfs64) return ekfs64_settle_directory(volume);

    // A rewrite that fails may have run over the file's clusters, so its content must be in memory to be put
    // back; a drive that failed to read it once may read it the next time. A file that cannot be read can
    // still be replaced.
    if (index == kNoFile) return true;
    static_cast<void>(
        attempt_to_put_back([&] { return fs_ensure_file_data_loaded(volume, volume.files[index]); }));
    return true;
}

// After a rewrite that stopped halfway, a file whose content is not in memory may have been run over: it
// is the one that the change replaced or deleted, and it could not be read. It is lost, and kept in the
// table it would keep every other file from being written back.
void leave_out_files_not_in_memory(FilesystemState& volume) {
    FileTable& files = volume.files;
    for (size_t index = files.slot_count(); index-- > 0;) {
        if (!files.is_gap(index) && !files[index].loaded && !files[index].is_directory())
            static_cast<void>(files.vacate(index));
    }
    files.close_gaps();
}

// Brings the disk up to a change of the file table, or calls `undo` to take the change back.
template <typename Undo>
WriteOutcome commit(FilesystemState& volume, const TableChange& change, Undo undo) {
    if (volume.kind == FilesystemKind::Ekfs64) {
        Ekfs64Update update(volume, change);
        const WriteOutcome outcome = update.apply();
        if (outcome != WriteOutcome::Done) {
            undo();
            update.roll_back();
        }
        return outcome;
    }

    const WriteOutcome outcome = volume_flush(volume);
    if (outcome == WriteOutcome::Done) return outcome;
    undo();
    if (outcome == WriteOutcome::Torn) {
        // Only what is in memory can be trusted now. Try to get it back onto the disk at once.
        leave_out_files_not_in_memory(volume);
        volume.fat_cache.clear();
        static_cast<void>(volume_flush_again(volume));
    }
    return outcome;
}

bool is_writable(const FilesystemState& volume) {
    return volume.mounted && !volume.is_read_only();
}

// A rewrite writes every file back, so it cannot go ahead while one that it keeps cannot be read. `replaced`
// is the file that the change replaces, or kNoFile. EKFS64 writes touch only their own file.
bool holds_damaged_file_besides(const FilesystemState& volume, size_t replaced) {
    if (volume.kind == FilesystemKind::Ekfs64) return false;
    const FileTable& files = volume.files;
    for (size_t index = 0; index < files.slot_count(); ++index) {
        if (index != replaced && files[index].damaged) return true;
    }
    return false;
}

// A commit refuses a change, before it writes anything, for want of room; a rewrite also for want of memory.
WriteResult result_of_commit(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Done: return WriteResult::Written;
        case WriteOutcome::Refused: return WriteResult::NoRoom;
        case WriteOutcome::Torn: break;
    }
    return WriteResult::Failed;
}

// A FAT folder is a file of the table, as the mount reads it, so that it is listed, refused while it holds
// anything and deleted like any other. So a new file brings in each folder of its path that the table lacks,
// parents first. A name that a file holds stays as it is, and the rewrite refuses the path.
WriteResult add_missing_folders(FileTable& files, const PathBuffer& path) {
    PathBuffer folder;
    for (const char* slash = strchr(path, '/'); slash; slash = strchr(slash + 1, '/')) {
        const auto length = static_cast<size_t>(slash - path);
        memcpy(folder, path, length);
        folder[length] = '\0';
        if (files.find(folder) != kNoFile) continue;
        if (files.is_full()) return WriteResult::TooManyFiles;
        FileEntry entry;
        memcpy(entry.path, folder, length + 1);
        entry.flags = kFileDirectory;
        if (!files.append(ek::move(entry))) return WriteResult::Failed;
    }
    return WriteResult::Written;
}

// Appends a file that the table lacks, after the folders that it needs. On failure the caller takes back
// whatever was appended.
WriteResult add_new_file(FilesystemState& volume, FileEntry entry) {
    FileTable& files = volume.files;
    if (is_fat(volume.kind)) {
        const WriteResult folders = add_missing_folders(files, entry.path);
        if (folders != WriteResult::Written) return folders;
    }
    if (files.is_full()) return WriteResult::TooManyFiles;
    return files.append(ek::move(entry)) ? WriteResult::Written : WriteResult::Failed;
}

// One attempt, at a path already normalized. The table is left as it was unless it succeeds.
WriteResult write_file(FilesystemState& volume, const PathBuffer& path, const void* data, uint32_t size) {
    // `data` may be the file's present content, so it is copied before anything changes.
    FileEntry entry;
    memcpy(entry.path, path, strlen(path) + 1);
    if (!try_allocate(entry.data, size)) return WriteResult::Failed;
    if (size != 0) memcpy(entry.data.data(), data, entry.data.size());
    entry.size = size;
    entry.loaded = true;

    FileTable& files = volume.files;
    size_t index = files.find(entry.path);
    if (!prepare_change(volume, index)) return WriteResult::Failed;

    index = files.find(entry.path);
    if (index == kNoFile) {
        const size_t first_added = files.slot_count();
        const auto take_back = [&] {
            while (files.slot_count() > first_added) static_cast<void>(files.vacate(files.slot_count() - 1));
        };
        const WriteResult added = add_new_file(volume, ek::move(entry));
        if (added != WriteResult::Written) {
            take_back();
            return added;
        }
        return result_of_commit(
            commit(volume, {TableChange::Kind::Added, files.slot_count() - 1}, take_back));
    }
    // The name stays as other systems see it, and so does the time it was made. When it changed, we cannot
    // say.
    entry.stamps = fat_stamps_after_write(files[index].stamps);
    FileEntry old = ek::move(files[index]);
    files[index] = ek::move(entry);
    return result_of_commit(
        commit(volume, {TableChange::Kind::Replaced, index, {old.first_cluster, old.cluster_count}},
               [&] { files[index] = ek::move(old); }));
}

}  // namespace

bool storage_probe_volume(const DriveExtent& extent, VolumeProbe& probe) {
    probe = {};
    Sector sector;
    if (!read_sector(extent.drive, extent.start_lba, sector)) return false;

    const auto ekfs32 = ek::load_le<Ekfs32Superblock>(sector.bytes);
    const auto ekfs64 = ek::load_le<Ekfs64Superblock>(sector.bytes);
    FilesystemState fat(extent, 0);
    if (ekfs32_superblock_geometry_is_valid(ekfs32, extent.sector_count)) {
        probe = {FilesystemKind::Ekfs32, static_cast<uint32_t>(ekfs_used_sectors(ekfs32))};
    } else if (ekfs_superblock_is_recognised(ekfs64.head, kEkfs64Magic)) {
        probe = {FilesystemKind::Ekfs64, ekfs64.total_sectors};
    } else if (fat_detect_type_from_boot_sector(sector, fat)) {
        probe = {fat.kind, fat.total_sectors};
    }
    return true;
}

FilesystemKind storage_detect_volume_filesystem(const DriveExtent& extent) {
    VolumeProbe probe;
    return storage_probe_volume(extent, probe) ? probe.kind : FilesystemKind::None;
}

bool volume_open(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind,
                 uint32_t volume_flags) {
    if (is_fat(kind)) return fat_open_volume(volume, extent, kind, volume_flags);
    if (!is_ekfs(kind) || !fs_load_ekfs_volume(volume, extent, volume_flags)) return false;
    if (kind == FilesystemKind::Ekfs32Legacy) {
        volume.kind = kind;
        volume.volume_flags |= kVolumeReadOnly;
    }
    return volume.kind == kind;
}

bool volume_format(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind) {
    volume = FilesystemState(extent, 0);
    volume.mounted = true;
    volume.kind = kind;
    volume.total_sectors = extent.sector_count;
    volume.files.set_limit(kind == FilesystemKind::Ekfs64 ? kEkfs64MaxEntries : kFreshVolumeMaxEntries);

    if (is_fat(kind)) return fat_choose_geometry(volume);
    volume.sectors_per_cluster = kind == FilesystemKind::Ekfs64
                                     ? ekfs64_recommended_sectors_per_cluster(extent.sector_count)
                                     : kEkfs32SectorsPerCluster;
    return (kind == FilesystemKind::Ekfs32 || kind == FilesystemKind::Ekfs64) &&
           extent.sector_count > kEkfsFatStart;
}

bool fs_ensure_file_data_loaded(FilesystemState& volume, FileEntry& entry) {
    if (entry.is_directory() || entry.damaged) return false;
    if (!entry.loaded && entry.size != 0) {
        if (!load_fat_cache(volume) || !read_chain(volume, entry.first_cluster, entry.size, entry.data))
            return false;
    }
    entry.loaded = true;
    return true;
}

bool fs_materialize_all_file_data(FilesystemState& volume) {
    for (FileEntry& entry : volume.files) {
        if (!entry.is_directory() && !fs_ensure_file_data_loaded(volume, entry)) return false;
    }
    return true;
}

size_t volume_find_file(const FilesystemState& volume, const char* path) {
    PathBuffer normalized;
    return normalize_path(path, normalized) ? volume.files.find(normalized) : kNoFile;
}

WriteResult volume_write_file(FilesystemState& volume, const char* path, const void* data, uint64_t size) {
    PathBuffer normalized;
    if (!path || (!data && size != 0)) return WriteResult::Failed;
    if (!is_writable(volume)) return WriteResult::ReadOnlyVolume;
    if (!normalize_path(path, normalized)) return WriteResult::NameTooLong;
    if (normalized[0] == '\0') return WriteResult::NoName;
    if (is_fat(volume.kind) && !fat_can_name(normalized)) return WriteResult::ForbiddenCharacter;
    if (size > UINT32_MAX) return WriteResult::NoRoom;
    const size_t index = volume.files.find(normalized);
    if (index != kNoFile) {
        if (volume.files[index].is_directory()) return WriteResult::FolderThere;
        if (volume.files[index].is_read_only()) return WriteResult::ReadOnlyFile;
    }
    if (holds_damaged_file_besides(volume, index)) return WriteResult::DamagedFile;

    const auto bytes = static_cast<uint32_t>(size);
    WriteResult result = write_file(volume, normalized, data, bytes);
    // The gaps in an EKFS64 directory take up slots and clusters that a full volume may need.
    const bool wants_room = result == WriteResult::NoRoom || result == WriteResult::TooManyFiles;
    if (wants_room && volume.kind == FilesystemKind::Ekfs64 && ekfs64_close_gaps(volume)) {
        result = write_file(volume, normalized, data, bytes);
    }
    return result;
}

bool volume_is_occupied_folder(const FilesystemState& volume, const char* path) {
    const size_t index = volume_find_file(volume, path);
    if (index == kNoFile || !volume.files[index].is_directory()) return false;

    const ek::string_view folder = volume.files[index].path;
    for (const FileEntry& entry : volume.files) {
        const ek::string_view other = entry.path;
        if (other.size() > folder.size() && other[folder.size()] == '/' && other.starts_with(folder))
            return true;
    }
    return false;
}

bool volume_delete_file(FilesystemState& volume, const char* path) {
    if (!path || !is_writable(volume) || volume_is_occupied_folder(volume, path)) return false;

    FileTable& files = volume.files;
    size_t index = volume_find_file(volume, path);
    if (index == kNoFile || files[index].is_read_only() || !prepare_change(volume, index)) return false;

    // On EKFS64 the later files keep their slots. The other kinds write the whole table out anyway.
    index = volume_find_file(volume, path);
    const bool leaves_gap = volume.kind == FilesystemKind::Ekfs64;
    FileEntry old = leaves_gap ? files.vacate(index) : files.remove(index);
    const auto undo = [&] {
        if (leaves_gap) {
            files.refill(index, ek::move(old));
        } else {
            files.put_back(index, ek::move(old));
        }
    };
    return commit(volume, {TableChange::Kind::Removed, index, {old.first_cluster, old.cluster_count}},
                  undo) == WriteOutcome::Done;
}

WriteOutcome volume_flush(FilesystemState& volume) {
    // Counted among the files, which is their index once the rewrite has closed the gaps.
    ek::vector<size_t> loaded_for_this;
    size_t rank = 0;
    for (const FileEntry& entry : volume.files) {
        if (!entry.loaded && !loaded_for_this.try_push_back(rank)) return WriteOutcome::Refused;
        ++rank;
    }
    if (!volume.mounted || !fs_materialize_all_file_data(volume)) return WriteOutcome::Refused;

    const WriteOutcome outcome = rewrite(volume);
    if (outcome == WriteOutcome::Done) {
        for (const size_t index : loaded_for_this) {
            volume.files[index].data = ByteBuffer();
            volume.files[index].loaded = false;
        }
    }
    return outcome;
}

// An attempt may also stop before it writes, at a read of what it keeps (the table, a file, the reserved
// sectors), which the next attempt may get.
bool volume_flush_again(FilesystemState& volume) {
    return attempt_to_put_back([&] { return volume_flush(volume) == WriteOutcome::Done; });
}
