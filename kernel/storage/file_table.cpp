// The file table and its index.
#include "kernel/storage/file_table.h"

#include "runtime/base/cstring.h"

size_t FileTable::find(const char* path) const {
    const uint32_t found = index_.find(
        fs_hash_path(path), [&](uint32_t index) { return strcmp(entries_[index].path, path) == 0; });
    return found == HashIndex::kAbsent ? kNoFile : found;
}

bool FileTable::append(FileEntry entry) {
    if (entry.path[0] == '\0' || is_full() || find(entry.path) != kNoFile) return false;
    if (!index_.has_room_for(size() + 1)) {
        if (!index_.reset(size() + 1)) return false;
        index_all();
    }
    const uint32_t hash = fs_hash_path(entry.path);
    if (!entries_.try_push_back(ek::move(entry))) return false;
    index_.insert(hash, slot_count() - 1);
    return true;
}

FileEntry FileTable::remove(size_t index) {
    FileEntry entry = ek::move(entries_[index]);
    entries_.erase(entries_.begin() + index);
    drop_final_gaps();
    index_all();
    return entry;
}

FileEntry FileTable::vacate(size_t index) {
    index_.erase(hash_at(index), index, [&](uint32_t other) { return hash_at(other); });
    FileEntry entry = ek::move(entries_[index]);
    entries_[index] = FileEntry();
    ++gaps_;
    drop_final_gaps();
    return entry;
}

void FileTable::put_back(size_t index, FileEntry entry) {
    bring_back_final_gaps(index);
    entries_.insert(entries_.begin() + index, ek::move(entry));
    index_all();
}

void FileTable::refill(size_t index, FileEntry entry) {
    bring_back_final_gaps(index + 1);
    entries_[index] = ek::move(entry);
    --gaps_;
    index_.insert(hash_at(index), index);
}

void FileTable::drop_final_gaps() {
    for (; !entries_.empty() && is_gap(slot_count() - 1); --gaps_) entries_.pop_back();
}

// As far as `end`, in the room that they left, so that nothing is allocated.
void FileTable::bring_back_final_gaps(size_t end) {
    if (end <= slot_count()) return;
    gaps_ += end - slot_count();
    entries_.resize(end);
}

void FileTable::close_gaps() {
    if (gaps_ == 0) return;
    size_t kept = 0;
    for (size_t index = 0; index < slot_count(); ++index) {
        if (is_gap(index)) continue;
        if (kept != index) entries_[kept] = ek::move(entries_[index]);
        ++kept;
    }
    while (slot_count() > kept) entries_.pop_back();
    gaps_ = 0;
    index_all();
}

void FileTable::index_all() {
    index_.clear();
    for (size_t index = 0; index < slot_count(); ++index) {
        if (!is_gap(index)) index_.insert(hash_at(index), index);
    }
}
