// The directory of a mounted volume, held in memory in the order of the disk and indexed by path.
#pragma once

#include "kernel/storage/buffer.h"
#include "kernel/storage/hash_index.h"
#include "kernel/storage/path.h"

constexpr uint32_t kFileReadOnly = 1;
constexpr uint32_t kFileDirectory = 2;  // only FAT has directories

constexpr size_t kNoFile = SIZE_MAX;

// What a FAT record says of a file besides its name, place and size, kept from the mount so that a rewrite
// shows other systems the same name, attributes and times. Zero where no record said: the rewrite then takes
// the case from the name itself, gives a file the archive bit and writes the earliest valid date.
struct FatStamps {
    bool has_name_case = false;  // the name came from its 8.3 record alone, which other systems show this way
    uint8_t name_case = 0;
    bool has_attributes = false;
    uint8_t attributes = 0;  // hidden, system and archive bits too, which only other systems use
    uint8_t created_hundredths = 0;
    uint16_t created_time = 0;
    uint16_t created_date = 0;
    uint16_t accessed_date = 0;
    uint16_t modified_time = 0;
    uint16_t modified_date = 0;
};

struct FileEntry {
    PathBuffer path = {};
    ByteBuffer data;  // stays where it is when the entry moves
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t first_cluster = 0;
    uint32_t cluster_count = 0;
    bool loaded = false;   // `data` holds the content
    bool damaged = false;  // the chain cannot be trusted, so the content cannot be read
    FatStamps stamps;

    bool is_read_only() const { return (flags & kFileReadOnly) != 0; }
    bool is_directory() const { return (flags & kFileDirectory) != 0; }
};

class FileTable {
public:
    size_t size() const { return entries_.size(); }
    FileEntry& operator[](size_t index) { return entries_[index]; }
    const FileEntry& operator[](size_t index) const { return entries_[index]; }
    FileEntry* begin() { return entries_.data(); }
    FileEntry* end() { return entries_.data() + entries_.size(); }
    const FileEntry* begin() const { return entries_.data(); }
    const FileEntry* end() const { return entries_.data() + entries_.size(); }

    void set_limit(size_t max_entries) { max_entries_ = max_entries; }

    // Takes a normalized path; kNoFile when it is absent.
    size_t find(const char* path) const;

    // Fails for an empty path, a path already present, a full table or lack of memory.
    [[nodiscard]] bool append(FileEntry entry);

    // Neither allocates, so putting back what was just removed cannot fail.
    FileEntry remove(size_t index);
    void put_back(size_t index, FileEntry entry);

private:
    void index_all();

    ek::vector<FileEntry> entries_;
    HashIndex index_;
    size_t max_entries_ = SIZE_MAX;
};
