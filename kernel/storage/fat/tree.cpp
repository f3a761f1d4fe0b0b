// Builds the tree, and gives each node a short name that is unique among its siblings.
#include "kernel/storage/fat/tree.h"

#include "runtime/base/ctype.h"

namespace {

constexpr uint32_t kAbsent = HashIndex::kAbsent;
constexpr uint32_t kRootOwnRecords = 1;
constexpr uint32_t kDirectoryOwnRecords = 3;

uint32_t hash_in_directory(uint32_t parent, const void* name, size_t length) {
    return hash_bytes(name, length, hash_bytes(&parent, sizeof parent));
}

// Other systems look a name up with no regard to the case of its letters, by its long name and by its 8.3
// record alike.
uint8_t folded(char c) {
    return static_cast<uint8_t>(toupper(static_cast<uint8_t>(c)));
}

uint32_t hash_folded_in_directory(uint32_t parent, ek::string_view name) {
    uint32_t hash = hash_bytes(&parent, sizeof parent);
    for (const char c : name) {
        const uint8_t letter = folded(c);
        hash = hash_bytes(&letter, 1, hash);
    }
    return hash;
}

uint32_t fat_required_lfn_entries(ek::string_view name, const FatShortName& short_name) {
    FatShortNameText read_back;
    fat_short_name_to_path(short_name, read_back);
    return name == read_back ? 0 : static_cast<uint32_t>(divide_rounding_up(name.size(), kLongNameUnits));
}

// Other systems show such a name without a long name, as its 8.3 record and the record's case flags say.
bool is_shown_by_record_alone(ek::string_view name, const FatShortName& short_name) {
    return fat_required_lfn_entries(name, short_name) == 0;
}

// What the file or folder was read or last written with.
bool kept_short_name(const FatTreeNode& node, const FilesystemState& volume, FatShortName& name) {
    if (node.file_index == kNoFile) return false;
    name = volume.files[node.file_index].stamps.short_name;
    return volume.files[node.file_index].stamps.has_short_name();
}

}  // namespace

bool FatTree::build(const FilesystemState& volume) {
    const FileTable& files = volume.files;
    if (!nodes.try_reserve(kMaxNodes) || !by_name_.reset(kMaxNodes) || !by_folded_name_.reset(kMaxNodes) ||
        !by_short_name_.reset(kMaxNodes)) {
        return false;
    }
    nodes.push_back({.record_count = kRootOwnRecords});
    for (size_t index = 0; index < files.size(); ++index) {
        if (!add_path(files[index], index)) return false;
    }
    name_nodes(volume);
    return true;
}

bool FatTree::add_path(const FileEntry& entry, size_t file_index) {
    const ek::string_view path = entry.path;
    uint32_t node = kRoot;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != ek::string_view::npos; start = slash + 1) {
        node = fat_tree_add_node(node, path.substr(0, slash), start, true);
        if (node == kAbsent) return false;
    }
    node = fat_tree_add_node(node, path, start, entry.is_directory());
    if (node == kAbsent) return false;
    nodes[node].file_index = file_index;
    nodes[node].is_read_only = entry.is_read_only();
    return true;
}

uint32_t FatTree::fat_tree_add_node(uint32_t parent, ek::string_view path, size_t name_start,
                                    bool is_directory) {
    const ek::string_view name = path.substr(name_start);
    const uint32_t hash = hash_in_directory(parent, name.data(), name.size());
    const uint32_t found = by_name_.find(
        hash, [&](uint32_t at) { return nodes[at].parent == parent && nodes[at].name == name; });
    if (found != kAbsent) return nodes[found].is_directory == is_directory ? found : kAbsent;
    if (nodes.size() == kMaxNodes) return kAbsent;

    const auto index = static_cast<uint32_t>(nodes.size());
    by_name_.insert(hash, index);
    by_folded_name_.insert(hash_folded_in_directory(parent, name), index);
    nodes.push_back({.parent = parent,
                     .name = name,
                     .path = path,
                     .is_directory = is_directory,
                     .record_count = kDirectoryOwnRecords});
    return index;
}

// Other systems find a file by its 8.3 record as well as by its long name, and remember it by that. So a
// file keeps the record that it was read or last written with, and a new name that has the 8.3 form as it
// stands, capitals included, gets that record: a stand-in that held it would be found in its place. Each
// takes only a record that no sibling holds yet, in this order:
// 1. every name that its record shows alone, which is how other systems know it;
// 2. new names in 8.3 form that need a long name for their case;
// 3. the records that the other names had;
// 4. stand-ins for the rest, which skip every number that a sibling holds.
// A record of the last two kinds stands in for a name, and a sibling whose long name is that record, in any
// case, would be found under it too; so such a record goes only where no sibling answers to it either way.
// A name's own record still goes to it: a sibling whose name differs only in case would answer to any other.
void FatTree::name_nodes(const FilesystemState& volume) {
    for (const Claim pass : {Claim::kShownByRecordAlone, Claim::kNewEightThreeName, Claim::kKept}) {
        for (uint32_t index = kRoot + 1; index < nodes.size(); ++index) {
            const FatTreeNode& node = nodes[index];
            FatShortName wanted;
            if (node.has_short_name() || claim(node, volume, wanted) != pass) continue;
            const uint32_t holder = pass == Claim::kKept ? holder_of(node.parent, wanted, index)
                                                         : find_short_name(node.parent, wanted);
            if (holder == kAbsent) give_short_name(index, wanted);
        }
    }
    for (uint32_t index = kRoot + 1; index < nodes.size(); ++index) {
        if (!nodes[index].has_short_name()) give_short_name(index, choose_stand_in(index));
    }
}

// The record that a node asks for: the one it had, or else its name's own.
FatTree::Claim FatTree::claim(const FatTreeNode& node, const FilesystemState& volume, FatShortName& name) {
    const bool is_kept = kept_short_name(node, volume, name);
    if (!is_kept && !fat_plain_short_name(node.name, name)) return Claim::kNone;
    if (is_shown_by_record_alone(node.name, name)) return Claim::kShownByRecordAlone;
    return is_kept ? Claim::kKept : Claim::kNewEightThreeName;
}

void FatTree::give_short_name(uint32_t index, const FatShortName& short_name) {
    FatTreeNode& node = nodes[index];
    node.short_name = short_name;
    node.long_name_records = fat_required_lfn_entries(node.name, short_name);
    nodes[node.parent].record_count += 1 + node.long_name_records;
    by_short_name_.insert(hash_in_directory(node.parent, &short_name, sizeof short_name), index);
}

uint32_t FatTree::find_short_name(uint32_t parent, const FatShortName& name) const {
    return by_short_name_.find(hash_in_directory(parent, &name, sizeof name), [&](uint32_t at) {
        return nodes[at].parent == parent && nodes[at].short_name == name;
    });
}

// A sibling whose long name other systems would take for this record; none but `asking` itself.
uint32_t FatTree::find_name_answering(uint32_t parent, const FatShortName& name, uint32_t asking) const {
    FatShortNameText text;
    fat_short_name_to_path(name, text);
    return by_folded_name_.find(hash_folded_in_directory(parent, text), [&](uint32_t at) {
        return nodes[at].parent == parent && at != asking && ek::equals_ignoring_case(nodes[at].name, text);
    });
}

// The sibling that other systems would find under this record: the one that holds it, or one named so.
uint32_t FatTree::holder_of(uint32_t parent, const FatShortName& name, uint32_t asking) const {
    const uint32_t holder = find_short_name(parent, name);
    return holder != kAbsent ? holder : find_name_answering(parent, name, asking);
}

FatShortName FatTree::choose_stand_in(uint32_t index) {
    const FatTreeNode& node = nodes[index];
    // The holder of "~1" remembers how far its look-alikes have counted, so none of them starts over.
    FatShortName candidate = fat_numbered_short_name(node.name, 1);
    const uint32_t holder = holder_of(node.parent, candidate, index);
    if (holder == kAbsent) return candidate;
    while (holder_of(node.parent, candidate, index) != kAbsent) {
        candidate = fat_numbered_short_name(node.name, ++nodes[holder].next_number);
    }
    return candidate;
}
