// The directory of a mounted volume, held in memory in the order of the disk and indexed by path.
#pragma once

#include "kernel/storage/buffer.h"
#include "kernel/storage/fat/stamps.h"
#include "kernel/storage/hash_index.h"
#include "kernel/storage/path.h"

constexpr uint32_t kFileReadOnly = 1;
constexpr uint32_t kFileDirectory = 2;  // only FAT has directories

constexpr size_t kNoFile = SIZE_MAX;

struct FileEntry {
    PathBuffer path = {};
    ByteBuffer data;  // stays where it is when the entry moves
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t first_cluster = 0;
    uint32_t cluster_count = 0;
    bool loaded = false;   // `data` holds the content
    bool damaged = false;  // the chain cannot be trusted, so the content cannot be read
    FatStamps stamps;      // FAT only

    bool is_read_only() const { return (flags & kFileReadOnly) != 0; }
    bool is_directory() const { return (flags & kFileDirectory) != 0; }
};

// A gap is an index whose file was deleted, so that the later files keep theirs: on EKFS64 an index is a
// slot of the directory, and a slot that empties stays where it is. Iterating passes over gaps, and none is
// ever at the end.
class FileTable {
public:
    template <typename Entry>
    class Iterator {
    public:
        Iterator(Entry* at, Entry* end) : at_(at), end_(end) { pass_gaps(); }
        Entry& operator*() const { return *at_; }
        Entry* operator->() const { return at_; }
        Iterator& operator++() {
            ++at_;
            pass_gaps();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void pass_gaps() {
            while (at_ != end_ && at_->path[0] == '\0') ++at_;
        }

        Entry* at_;
        Entry* end_;
    };

    // The files.
    size_t size() const { return entries_.size() - gaps_; }
    // The indices in use, gaps included.
    size_t slot_count() const { return entries_.size(); }
    size_t gaps() const { return gaps_; }
    bool is_gap(size_t index) const { return entries_[index].path[0] == '\0'; }

    FileEntry& operator[](size_t index) { return entries_[index]; }
    const FileEntry& operator[](size_t index) const { return entries_[index]; }
    Iterator<FileEntry> begin() { return {entries_.begin(), entries_.end()}; }
    Iterator<FileEntry> end() { return {entries_.end(), entries_.end()}; }
    Iterator<const FileEntry> begin() const { return {entries_.begin(), entries_.end()}; }
    Iterator<const FileEntry> end() const { return {entries_.end(), entries_.end()}; }

    // Counts indices, gaps included.
    void set_limit(size_t max_entries) { max_entries_ = max_entries; }
    bool is_full() const { return slot_count() >= max_entries_; }

    // Takes a normalized path; kNoFile when it is absent.
    size_t find(const char* path) const;

    // At index slot_count(). Fails for an empty path, a path already present, a full table or lack of memory.
    [[nodiscard]] bool append(FileEntry entry);

    // The later files move down by one, so this costs as much as the files after it.
    FileEntry remove(size_t index);
    // Leaves a gap, at about the same cost for any index; gaps that end the table go.
    FileEntry vacate(size_t index);

    // Each undoes its counterpart just before. Neither allocates, so neither can fail.
    void put_back(size_t index, FileEntry entry);
    void refill(size_t index, FileEntry entry);

    // The later files move down over the gaps. Never allocates.
    void close_gaps();

private:
    void drop_final_gaps();
    void bring_back_final_gaps(size_t end);
    void index_all();
    uint32_t hash_at(size_t index) const { return fs_hash_path(entries_[index].path); }

    ek::vector<FileEntry> entries_;
    size_t gaps_ = 0;
    HashIndex index_;
    size_t max_entries_ = SIZE_MAX;
};
