// The directory tree that a FAT rewrite derives from the flat file table.
#pragma once

#include "kernel/storage/fat/short_name.h"

struct FatTreeNode {
    uint32_t parent = 0;
    ek::string_view name;         // points into the file table
    ek::string_view path;         // from the root, this name included; likewise
    size_t file_index = kNoFile;  // none for the root, or for a folder that only other paths imply
    bool is_directory = true;
    bool is_read_only = false;
    FatShortName short_name = {};  // all zeros until it is chosen
    uint32_t long_name_records = 0;
    uint32_t record_count = 0;  // of a directory: its children's, "." and "..", and the end mark
    uint32_t next_number = 1;   // for siblings whose first stand-in is this node's short name
    uint32_t first_cluster = 0;
    uint32_t cluster_count = 0;
    uint8_t* next_record = nullptr;  // of a directory, while it is written

    bool has_short_name() const { return short_name.text[0] != '\0'; }
};

// Parents come before their children.
class FatTree {
public:
    static constexpr uint32_t kRoot = 0;
    static constexpr size_t kMaxNodes = 512;

    // Fails when there are too many nodes, or one name is both a file and a directory.
    [[nodiscard]] bool build(const FilesystemState& volume);

    ek::vector<FatTreeNode> nodes;

private:
    bool add_path(const FileEntry& entry, size_t file_index);
    uint32_t fat_tree_add_node(uint32_t parent, ek::string_view path, size_t name_start, bool is_directory);
    enum class Claim { kNone, kShownByRecordAlone, kNewEightThreeName, kKept };
    static Claim claim(const FatTreeNode& node, const FilesystemState& volume, FatShortName& name);
    void name_nodes(const FilesystemState& volume);
    void give_short_name(uint32_t index, const FatShortName& short_name);
    uint32_t find_short_name(uint32_t parent, const FatShortName& name) const;
    uint32_t find_name_answering(uint32_t parent, const FatShortName& name, uint32_t asking) const;
    uint32_t holder_of(uint32_t parent, const FatShortName& name, uint32_t asking) const;
    FatShortName choose_stand_in(uint32_t index);

    HashIndex by_name_;
    HashIndex by_folded_name_;  // the names as other systems compare them, in either case
    HashIndex by_short_name_;
};
