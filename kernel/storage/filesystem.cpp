// The file operations of the mounted volume.
#include "kernel/storage/filesystem.h"

#include "kernel/storage/mount.h"

constinit FilesystemState gFilesystem;

size_t fs_find_file(const char* path) {
    return volume_find_file(gFilesystem, path);
}

bool fs_read_file(const char* path, const uint8_t** data, uint64_t* size) {
    const size_t index = fs_find_file(path);
    if (!data || !size || index == kNoFile) return false;

    FileEntry& entry = gFilesystem.files[index];
    if (!fs_ensure_file_data_loaded(gFilesystem, entry)) return false;
    *data = entry.size != 0 ? entry.data.data() : nullptr;
    *size = entry.size;
    return true;
}

bool fs_write_file(const char* path, const void* data, uint64_t size) {
    return volume_write_file(gFilesystem, path, data, size) == WriteResult::Written;
}

bool fs_delete_file(const char* path) {
    return volume_delete_file(gFilesystem, path);
}

bool fs_is_occupied_folder(const char* path) {
    return volume_is_occupied_folder(gFilesystem, path);
}

bool fs_flush() {
    const WriteOutcome outcome = volume_flush(gFilesystem);
    if (outcome != WriteOutcome::Torn) return outcome == WriteOutcome::Done;

    // The only sound copy of the files is in memory, and may be dropped as soon as this returns.
    static_cast<void>(volume_flush_again(gFilesystem));

    // The other kinds are whole again after their next write. EKFS64 could go on updating a layout that
    // is no longer there.
    if (gFilesystem.kind == FilesystemKind::Ekfs64) storage_invalidate_range(gFilesystem.extent());
    return false;
}
