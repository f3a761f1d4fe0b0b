// The file table and its index.
#include "kernel/storage/file_table.h"

#include "runtime/base/cstring.h"

size_t FileTable::find(const char* path) const {
    const uint32_t found = index_.find(
        fs_hash_path(path), [&](uint32_t index) { return strcmp(entries_[index].path, path) == 0; });
    return found == HashIndex::kAbsent ? kNoFile : found;
}

bool FileTable::append(FileEntry entry) {
    if (entry.path[0] == '\0' || size() >= max_entries_ || find(entry.path) != kNoFile) return false;
    if (!index_.has_room_for(size() + 1)) {
        if (!index_.reset(size() + 1)) return false;
        index_all();
    }
    const uint32_t hash = fs_hash_path(entry.path);
    if (!entries_.try_push_back(ek::move(entry))) return false;
    index_.insert(hash, size() - 1);
    return true;
}

FileEntry FileTable::remove(size_t index) {
    FileEntry entry = ek::move(entries_[index]);
    entries_.erase(entries_.begin() + index);
    index_all();
    return entry;
}

void FileTable::put_back(size_t index, FileEntry entry) {
    entries_.insert(entries_.begin() + index, ek::move(entry));
    index_all();
}

void FileTable::index_all() {
    index_.clear();
    for (size_t index = 0; index < size(); ++index) {
        index_.insert(fs_hash_path(entries_[index].path), index);
    }
}
