// Reads the directory tree of a FAT volume into its file table.
#include "kernel/storage/cluster_census.h"
#include "kernel/storage/fat/fat.h"
#include "kernel/storage/fat/short_name.h"
#include "kernel/storage/fat/stamps.h"
#include "runtime/base/cstring.h"

namespace {

constexpr char kForbiddenInLongNames[] = "\"*/:<>?\\|";
constexpr char kForbiddenInShortNames[] = "\"*+,./:;<=>?[\\]|";
constexpr uint8_t kFatStandInForDeletedByte = 0x05;  // a first byte of 0xE5, which marks a deleted record
constexpr uint8_t kFirstByteBeyondAscii = 0x80;
constexpr uint8_t kLowestSecondByte = 0x40;  // of a letter in a double-byte code page

// Collects the pieces of a long name, which arrive last first. Other systems show a long name only when its
// pieces count down to 1 and carry the checksum of the short record that follows them. Pieces that do not are
// left over from a name that was changed or deleted without them, and the short name holds; so a rewrite
// shows them the name that they showed. Pieces of one name that count up instead are left over from nothing:
// the name was scrambled, and the volume is held read-only.
class LongName {
public:
    // The long name of the short record that follows, or null when there is none.
    const char* name_of(const FatShortName& name) const {
        return belongs_to(name) && !too_long_ ? text_ + start_ : nullptr;
    }

    // A name too long for any path is kept only as too long.
    bool is_too_long_for(const FatShortName& name) const { return belongs_to(name) && too_long_; }

    bool lost_characters() const { return lost_characters_; }
    bool has_forbidden_character() const { return has_forbidden_character_; }

    // No writer leaves them so, and the next rewrite would keep only the short name.
    bool has_pieces_out_of_order() const { return pieces_out_of_order_; }

    // After a short or a deleted record, which end a run of pieces.
    void end_run() {
        clear();
        previous_piece_ = kNoPiece;
    }

    // How many bytes of records before the short record at `short_record` hold its long name.
    size_t record_bytes_of(const FatShortName& name, const uint8_t* short_record) const {
        return belongs_to(name) ? static_cast<size_t>(short_record - first_record_) : 0;
    }

    void clear() {
        start_ = kMaxPathLength;
        next_piece_ = kNoPiece;
        lost_characters_ = false;
        has_forbidden_character_ = false;
        too_long_ = false;
    }

    void prepend(const uint8_t* record) {
        const uint8_t piece = record[0] & kLongNamePieceNumber;
        const uint8_t checksum = record[kLongNameChecksumOffset];
        if (previous_piece_ != kNoPiece && checksum == previous_checksum_ && piece >= previous_piece_) {
            pieces_out_of_order_ = true;
        }
        previous_piece_ = piece;
        previous_checksum_ = checksum;
        if (record[0] & kLongNameLastPiece) {
            clear();
            next_piece_ = piece;
            checksum_ = checksum;
            first_record_ = record;
        }
        if (piece == 0 || piece != next_piece_ || checksum != checksum_) {
            clear();
            return;
        }
        --next_piece_;
        prepend_units(record);
    }

private:
    static constexpr uint8_t kNoPiece = 0xFF;  // beyond every piece number

    bool belongs_to(const FatShortName& name) const {
        return (start_ != kMaxPathLength || too_long_) && next_piece_ == 0 &&
               checksum_ == fat_short_name_checksum(name);
    }

    void prepend_units(const uint8_t* record) {
        char piece[kLongNameUnits];
        size_t length = 0;
        for (const uint8_t offset : kLongNameUnitOffsets) {
            const auto unit = ek::load_le<uint16_t>(record + offset);
            if (unit == 0) break;
            if (unit == kLongNameFiller) continue;
            lost_characters_ |= unit > UINT8_MAX;
            has_forbidden_character_ |= fat_forbids_in_long_name(unit);
            piece[length++] = unit > UINT8_MAX ? '?' : static_cast<char>(unit);
        }
        too_long_ |= length > start_;
        if (too_long_) return;
        start_ -= length;
        memcpy(text_ + start_, piece, length);
    }

    PathBuffer text_ = {};
    size_t start_ = kMaxPathLength;
    const uint8_t* first_record_ = nullptr;
    uint8_t next_piece_ = kNoPiece;  // the number that the next piece must carry
    uint8_t checksum_ = 0;
    uint8_t previous_piece_ = kNoPiece;  // of the record before, in this run of pieces
    uint8_t previous_checksum_ = 0;
    bool lost_characters_ = false;
    bool has_forbidden_character_ = false;
    bool too_long_ = false;
    bool pieces_out_of_order_ = false;  // anywhere in the folder
};

// A folder's first two records are "." and "..", naming the folder and its parent; the root has neither.
// Where they are missing, the folder was read from clusters that are not its own; where one stands elsewhere,
// it has taken the place of a file's record.
struct FolderPlace {
    bool is_root = true;
    uint32_t own_cluster = 0;
    uint32_t parent_cluster = 0;     // 0 for the root, as ".." names it
    size_t entry = kNoFile;          // the folder's own, in the file table
    bool record_holds_size = false;  // which writers leave 0 for a folder
};

constexpr FatShortName kDotName = {{'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};
constexpr FatShortName kDotDotName = {{'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};

bool is_own_record(const FatRecord& record, const FatShortName& name) {
    return record.name == name && (record.attributes & kFatDirectory) &&
           !(record.attributes & kFatVolumeLabel);
}

uint32_t first_cluster_of(const FatRecord& record) {
    return uint32_t{record.first_cluster_high} << 16 | record.first_cluster_low;
}

bool is_dot_name(ek::string_view name) {
    return name == "." || name == "..";
}

// A short name holds none of these, nor a control character; a dot stands only between base and extension,
// which the record keeps apart. In the double-byte code pages of East Asia a byte beyond ASCII begins a
// letter whose second byte may be '[', '\', ']' or '|', so that byte is no character of its own. Such a
// name is held read-only for its code page.
bool has_character_forbidden_in_short_names(const FatShortName& name) {
    bool begins_letter = false;  // the byte before began a letter that may have a second byte
    for (size_t i = 0; i < sizeof name.text; ++i) {
        const auto c = static_cast<uint8_t>(name.text[i]);
        const bool is_second_byte = begins_letter && c >= kLowestSecondByte;
        begins_letter =
            !is_second_byte && (c >= kFirstByteBeyondAscii || (i == 0 && c == kFatStandInForDeletedByte));
        if (is_second_byte || begins_letter) continue;
        if (c < ' ' || strchr(kForbiddenInShortNames, c) != nullptr) return true;
    }
    return false;
}

// The recursion is bounded by the path length: a folder whose path is too long to name a file is not entered,
// and a folder inside itself is damage.
class TreeReader {
public:
    explicit TreeReader(FilesystemState& volume)
        : volume_(volume), cluster_budget_(uint64_t{volume.cluster_count} * kVolumePasses) {}

    // When no folder's first record names it, the data area may not be where the boot sector puts it (its
    // root's size is off, say), and every file would be read from the wrong sectors. The opener looks for a
    // folder that shows otherwise (see a_folder_lies_where_the_boot_sector_puts_it).
    bool every_folder_is_misplaced() const {
        uint32_t misplaced = folders_misplaced_;
        for (const uint32_t dot : dots_elsewhere_) misplaced += names_a_folder(dot);
        return folders_entered_ != 0 && misplaced == folders_entered_;
    }

    // The root's records that were read before the label that is kept.
    void mark_records_before_label() {
        for (size_t index = 0; index < entries_before_label_; ++index) {
            FileEntry& entry = volume_.files[index];
            if (strchr(entry.path, '/') == nullptr) entry.stamps.precedes_label = true;
        }
    }

    bool read_root() {
        if (volume_.kind == FilesystemKind::Fat32) return read_directory(volume_.fat.root_cluster, "", {});
        const uint32_t sectors = fat_root_sectors(volume_.fat);
        ByteBuffer records;
        return try_allocate(records, sectors * kSectorBytes) &&
               volume_read(volume_, volume_.data_start - sectors, records.data(), records.size()) &&
               fat_load_directory_from_buffer(records, "", {});
    }

private:
    // Directories that share clusters could multiply without end. A sound tree needs one pass over the
    // volume at most; a chain that loops is read only as far as the loop goes.
    static constexpr uint32_t kVolumePasses = 4;

    bool read_directory(uint32_t first_cluster, const char* path, const FolderPlace& place) {
        for (const uint32_t open : open_folders_) {
            if (open == first_cluster) return false;
        }
        if (!open_folders_.try_push_back(first_cluster)) return false;
        ByteBuffer records;
        const bool is_read = fat_load_cluster_chain_bytes(first_cluster, records) &&
                             fat_load_directory_from_buffer(records, path, place);
        open_folders_.pop_back();
        return is_read;
    }

    bool fat_load_cluster_chain_bytes(uint32_t first_cluster, ByteBuffer& bytes) {
        const uint32_t clusters = fat_chain_length(volume_, first_cluster).clusters;
        if (clusters == 0 || clusters > cluster_budget_) return false;
        cluster_budget_ -= clusters;
        return read_chain(volume_, first_cluster, uint64_t{clusters} * volume_.cluster_bytes(), bytes);
    }

    // A folder whose own records are missing is left out with all that it seems to hold.
    bool fat_load_directory_from_buffer(const ByteBuffer& records, const char* parent,
                                        const FolderPlace& place) {
        size_t offset = 0;
        if (!place.is_root) {
            if (!begins_with_own_records(records, place)) {
                volume_.hold_read_only(kDoubtFolderRecords);
                return note_misplaced_folder(records, place);
            }
            ++folders_entered_;
            keep_own_records(records, place.entry);
            offset = kOwnRecords * kFatRecordBytes;
        }
        LongName long_name;
        for (; offset < records.size(); offset += kFatRecordBytes) {
            const uint8_t* bytes = records.data() + offset;
            if (bytes[0] == kFatEndOfDirectory) break;
            const auto record = ek::load_le<FatRecord>(bytes);
            const bool in_use = bytes[0] != kFatDeleted;
            if (in_use && is_stray(record)) hold_for_stray_record(volume_);
            if (in_use && record.attributes == kFatLongName) {
                long_name.prepend(bytes);
                continue;
            }
            if (in_use && (record.attributes & kFatVolumeLabel) && *parent == '\0')
                keep_root_label(bytes, long_name.record_bytes_of(record.name, bytes));
            if (in_use && !(record.attributes & kFatVolumeLabel) && !add(record, long_name, parent))
                return false;
            long_name.end_run();
        }
        if (holds_records_past(records, offset)) hold_for_stray_record(volume_);
        if (long_name.has_pieces_out_of_order()) volume_.hold_read_only(kDoubtNames);
        return true;
    }

    // A record that names a cluster although nothing reads one from it: a piece of a long name, whose
    // cluster field is always 0, or a label, which belongs in the root and holds no content.
    static bool is_stray(const FatRecord& record) {
        if (record.attributes == kFatLongName) return record.first_cluster_low != 0;
        return (record.attributes & kFatVolumeLabel) && first_cluster_of(record) != 0;
    }

    // Every record after a folder's end mark is free. One in use there is a file or folder to readers that
    // read on, and its clusters are named by nothing that the mount takes.
    static bool holds_records_past(const ByteBuffer& records, size_t end_mark) {
        for (size_t offset = end_mark; offset < records.size(); offset += kFatRecordBytes) {
            const uint8_t* bytes = records.data() + offset;
            if (bytes[0] == kFatEndOfDirectory || bytes[0] == kFatDeleted) continue;
            const auto record = ek::load_le<FatRecord>(bytes);
            const bool names_nothing =
                record.attributes == kFatLongName || (record.attributes & kFatVolumeLabel);
            if (!names_nothing || is_stray(record)) return true;
        }
        return false;
    }

    static constexpr size_t kOwnRecords = 2;

    // What a folder that does not begin with its own records says of where the data area lies (see
    // every_folder_is_misplaced). False when there is no memory to note it.
    bool note_misplaced_folder(const ByteBuffer& records, const FolderPlace& place) {
        // A file's record that gained the directory bit: its clusters hold the file, and say nothing of the
        // data area.
        if (place.record_holds_size) return true;
        ++folders_entered_;
        if (!names_its_parent(records, place)) {
            folders_misplaced_ += !names_itself(records, place);
            return true;
        }
        // It stands where its record says, and only its "." is wrong: missing, or naming another cluster.
        const auto dot = ek::load_le<FatRecord>(records.data());
        return !is_own_record(dot, kDotName) || dots_elsewhere_.try_push_back(first_cluster_of(dot));
    }

    // A folder that names itself but another parent stands where it should; only the path to it is in doubt.
    static bool names_itself(const ByteBuffer& records, const FolderPlace& place) {
        if (records.size() < kFatRecordBytes) return false;
        const auto dot = ek::load_le<FatRecord>(records.data());
        return is_own_record(dot, kDotName) && first_cluster_of(dot) == place.own_cluster;
    }

    // A folder whose second record is a ".." that names its parent stands where its record says, even where
    // its "." is missing or names another cluster; unless that "." names a folder of the volume, whose
    // records were read from here, as where the data area is off by whole clusters and sibling folders lie
    // side by side.
    bool names_its_parent(const ByteBuffer& records, const FolderPlace& place) const {
        if (records.size() < kOwnRecords * kFatRecordBytes) return false;
        const auto dot_dot = ek::load_le<FatRecord>(records.data() + kFatRecordBytes);
        // Some writers name a FAT32 root by its cluster rather than by 0.
        const uint32_t root_cluster = volume_.kind == FilesystemKind::Fat32 ? volume_.fat.root_cluster : 0;
        const uint32_t parent = first_cluster_of(dot_dot);
        return is_own_record(dot_dot, kDotDotName) &&
               (parent == place.parent_cluster || (place.parent_cluster == 0 && parent == root_cluster));
    }

    bool begins_with_own_records(const ByteBuffer& records, const FolderPlace& place) const {
        return names_itself(records, place) && names_its_parent(records, place);
    }

    void keep_own_records(const ByteBuffer& records, size_t entry) {
        FatStamps& stamps = volume_.files[entry].stamps;
        stamps.has_own_records = true;
        for (size_t index = 0; index < kOwnRecords; ++index) {
            stamps.own_records[index] =
                fat_read_times(ek::load_le<FatRecord>(records.data() + index * kFatRecordBytes));
        }
    }

    // With its long name, as it lies. Other systems show the first label record, and no writer leaves
    // another.
    void keep_root_label(const uint8_t* record, size_t long_name_bytes) {
        FatGeometry& geometry = volume_.fat;
        if (geometry.root_label_bytes != 0) return;
        // More pieces than any name has: the next rewrite could not write them back.
        if (long_name_bytes > kFatMaxLongNameBytes) {
            volume_.hold_read_only(kDoubtUnkeptName);
            long_name_bytes = 0;
        }
        geometry.root_label_bytes = static_cast<uint32_t>(long_name_bytes + kFatRecordBytes);
        memcpy(geometry.root_label_records, record - long_name_bytes, geometry.root_label_bytes);
        entries_before_label_ = volume_.files.slot_count();
    }

    bool add(const FatRecord& record, const LongName& long_name, const char* parent) {
        // Left out, and kept as it is, like a path too long to name a file.
        if (long_name.is_too_long_for(record.name)) {
            volume_.hold_read_only(kDoubtUnkeptName);
            return true;
        }
        FatShortNameText short_name;
        fat_short_name_to_path(record.name, short_name);
        const char* own_long_name = long_name.name_of(record.name);
        const ek::string_view name = own_long_name ? own_long_name : short_name;
        // A folder's own records were passed over, so this one stands where a file's should.
        if (is_dot_name(short_name) || is_dot_name(name)) {
            volume_.hold_read_only(kDoubtFolderRecords);
            return true;
        }
        // The folder would be made up, or the name lost.
        if (own_long_name ? long_name.has_forbidden_character()
                          : has_character_forbidden_in_short_names(record.name)) {
            volume_.hold_read_only(kDoubtNames);
            return true;
        }

        char path[2 * sizeof(PathBuffer)];
        size_t length = strlen(strcpy(path, parent));
        if (length != 0) path[length++] = '/';
        strcpy(path + length, name.data());

        // The next rewrite would store an altered name for good, or lose a file that the table cannot hold.
        FileEntry entry;
        if (!normalize_path(path, entry.path)) {
            volume_.hold_read_only(kDoubtUnkeptName);
            return true;
        }
        const bool misread =
            own_long_name ? long_name.lost_characters() : !fat_short_name_is_ascii(record.name);
        if (misread || strcmp(path, entry.path) != 0) volume_.hold_read_only(kDoubtUnkeptName);
        strcpy(path, entry.path);  // what the folder's own files are found under

        const bool is_directory = record.attributes & kFatDirectory;
        const uint32_t first_cluster = first_cluster_of(record);
        entry.flags =
            (record.attributes & kFatReadOnly ? kFileReadOnly : 0) | (is_directory ? kFileDirectory : 0);
        entry.size = is_directory ? 0 : record.size;
        entry.first_cluster = first_cluster;
        entry.cluster_count = is_directory ? fat_chain_length(volume_, first_cluster).links_to_check()
                                           : volume_.clusters_for(entry.size);
        entry.stamps = fat_read_stamps(record, !own_long_name);
        const size_t index = volume_.files.slot_count();
        if (!volume_.files.append(ek::move(entry))) return false;
        if (!is_directory) return true;
        // Every folder but the root has clusters of its own, and 0 is the root's number. Read as empty, the
        // folder would lose all that it holds to the next rewrite.
        if (!volume_.has_cluster(first_cluster)) {
            volume_.hold_read_only(kDoubtFolderRecords);
            return true;
        }
        return read_directory(first_cluster, path,
                              {false, first_cluster, open_folder_cluster(), index, record.size != 0});
    }

    bool names_a_folder(uint32_t cluster) const {
        for (const FileEntry& entry : volume_.files) {
            if (entry.is_directory() && entry.first_cluster == cluster) return true;
        }
        return false;
    }

    // The folder whose records are being read; 0 for the root, as ".." names it.
    uint32_t open_folder_cluster() const {
        const bool in_root =
            open_folders_.empty() || (volume_.kind == FilesystemKind::Fat32 && open_folders_.size() == 1);
        return in_root ? 0 : open_folders_.back();
    }

    FilesystemState& volume_;
    uint64_t cluster_budget_;
    ek::vector<uint32_t> open_folders_;  // first clusters of the folders being read, outermost first
    uint32_t folders_entered_ = 0;
    uint32_t folders_misplaced_ = 0;
    size_t entries_before_label_ = 0;
    ek::vector<uint32_t> dots_elsewhere_;  // what "." names in folders that only that record misplaces
};

}  // namespace

// A cluster that the chain reaches again is found by Brent's method: a marker waits where the walk was after
// each power of two of steps, and the walk returns to it only inside a loop, after as many steps as the loop
// has clusters. A second walk, that many clusters behind a first, then meets it where the loop begins. Both
// are linear in the chain and need no memory, so a folder that loops is read once, not until the volume's
// cluster count runs out.
FatChainLength fat_chain_length(const FilesystemState& volume, uint32_t first_cluster) {
    if (!volume.has_cluster(first_cluster)) return {};
    uint32_t marker = first_cluster;
    uint32_t steps_since_marker = 0;
    uint32_t next_marker_at = 1;
    for (uint32_t cluster = first_cluster, length = 1;; ++length) {
        const uint32_t link = cluster_link(volume, cluster);
        if (link == kFreeCluster || fat_entry_is_end(volume.kind, link)) return {length, false};
        if (!volume.has_cluster(link)) return {};
        cluster = link;
        ++steps_since_marker;
        if (cluster == marker) break;
        if (steps_since_marker == next_marker_at) {
            marker = cluster;
            steps_since_marker = 0;
            next_marker_at *= 2;
        }
    }

    const uint32_t loop_clusters = steps_since_marker;
    uint32_t behind = first_cluster;
    uint32_t ahead = follow_chain(volume, first_cluster, loop_clusters);
    uint32_t before_loop = 0;
    for (; behind != ahead; ++before_loop) {
        behind = cluster_link(volume, behind);
        ahead = cluster_link(volume, ahead);
    }
    return {before_loop + loop_clusters, true};
}

namespace {

// A root read from the wrong place, from the first cluster of a file whose bytes begin with 0 as those of
// many formats do, names nothing, while the table still holds the clusters of every file; the next write
// would free them all. Where no folder or file names a cluster, none but the root's is in use.
bool holds_clusters_that_nothing_names(const FilesystemState& volume, uint32_t root_clusters) {
    for (const FileEntry& entry : volume.files) {
        if (entry.first_cluster >= kFirstCluster) return false;
    }
    uint32_t in_use = 0;
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        const uint32_t link = cluster_link(volume, cluster);
        in_use += link != kFreeCluster && !fat_entry_is_bad(volume.kind, link);
    }
    return in_use > root_clusters;
}

// A link back into the file's own clusters is a loop, which the census deals with.
bool chain_holds(const FilesystemState& volume, const FileEntry& entry, uint32_t cluster) {
    uint32_t walked = entry.first_cluster;
    for (uint32_t step = 0; step < entry.cluster_count && volume.has_cluster(walked); ++step) {
        if (walked == cluster) return true;
        walked = cluster_link(volume, walked);
    }
    return false;
}

// Read with clusters twice their size or more, every file of two clusters or more at the size read has a
// chain that runs on past its end, and no such file has one that ends there. No writer leaves a volume so
// (one chain that runs on is what an interrupted truncation leaves, beside chains that end), and read so,
// every cluster past the first would be read from the wrong sectors. Where the table is small beside the
// clusters, so that its size does not show the misreading, this does. A table made for no more clusters
// than the count does show it, and there a chain that runs on is only what a truncation left.
bool cluster_size_fits_the_chains(const FilesystemState& volume) {
    if (!fat_table_has_room_for_twice_the_clusters(volume)) return true;
    bool one_runs_on = false;
    bool one_of_several_clusters_ends = false;
    for (const FileEntry& entry : volume.files) {
        if (entry.is_directory() || entry.damaged || entry.cluster_count == 0) continue;
        const uint32_t last = follow_chain(volume, entry.first_cluster, entry.cluster_count - 1);
        const uint32_t link = last != 0 ? cluster_link(volume, last) : kFreeCluster;
        one_runs_on |= volume.has_cluster(link) && !chain_holds(volume, entry, link);
        one_of_several_clusters_ends |= entry.cluster_count > 1 && fat_entry_is_end(volume.kind, link);
    }
    return !one_runs_on || one_of_several_clusters_ends;
}

// A bit for each cluster of the volume.
class ClusterSet {
public:
    [[nodiscard]] bool start(const FilesystemState& volume) {
        return try_allocate(bits_, divide_rounding_up(volume.cluster_count, 8));
    }
    void add(const FilesystemState& volume, uint32_t cluster) {
        if (volume.has_cluster(cluster))
            bits_[(cluster - kFirstCluster) / 8] |= 1 << (cluster - kFirstCluster) % 8;
    }
    bool holds(uint32_t cluster) const {
        return bits_[(cluster - kFirstCluster) / 8] >> (cluster - kFirstCluster) % 8 & 1;
    }

private:
    ByteBuffer bits_;
};

// Where every folder that the records name seems misplaced, a folder that no record names may still begin,
// where the boot sector puts its cluster, with a "." that names that cluster: then the data area is in place,
// and it is the records that name folders that are wrong. Such a folder begins a chain of clusters in use to
// which nothing links and which no entry names. Only the first few such chains are looked at: a misread data
// area leaves the chains of every file in the misplaced folders, and none of them shows a folder there.
bool a_folder_lies_where_the_boot_sector_puts_it(const FilesystemState& volume) {
    constexpr uint32_t kChainsLookedAt = 16;
    ClusterSet linked, named;
    if (!linked.start(volume) || !named.start(volume)) return false;
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        linked.add(volume, cluster_link(volume, cluster));
    }
    for (const FileEntry& entry : volume.files) named.add(volume, entry.first_cluster);
    named.add(volume, volume.fat.root_cluster);

    uint32_t looked_at = 0;
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster) && looked_at < kChainsLookedAt;
         ++cluster) {
        const uint32_t link = cluster_link(volume, cluster);
        if (link == kFreeCluster || fat_entry_is_bad(volume.kind, link) || linked.holds(cluster) ||
            named.holds(cluster)) {
            continue;
        }
        ++looked_at;
        Sector sector;
        if (!volume_read(volume, volume.cluster_sector(cluster), sector.bytes, kSectorBytes)) continue;
        const auto dot = ek::load_le<FatRecord>(sector.bytes);
        const auto dot_dot = ek::load_le<FatRecord>(sector.bytes + kFatRecordBytes);
        if (is_own_record(dot, kDotName) && first_cluster_of(dot) == cluster &&
            is_own_record(dot_dot, kDotDotName))
            return true;
    }
    return false;
}

// Their names are sound, as the root's records give them; only their contents would come from elsewhere.
void leave_every_file_unread(FilesystemState& volume) {
    for (FileEntry& entry : volume.files) entry.damaged |= !entry.is_directory();
}

}  // namespace

bool fat_forbids_in_long_name(uint16_t unit) {
    return unit < ' ' || (unit <= UINT8_MAX && strchr(kForbiddenInLongNames, unit) != nullptr);
}

bool fat_can_name(const char* path) {
    for (; *path != '\0'; ++path) {
        if (*path != '/' && fat_forbids_in_long_name(static_cast<uint8_t>(*path))) return false;
    }
    return true;
}

bool fat_open_volume(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind,
                     uint32_t volume_flags) {
    volume = FilesystemState(extent, volume_flags);
    Sector sector;
    if (!read_sector(extent.drive, extent.start_lba, sector) ||
        !fat_detect_type_from_boot_sector(sector, volume) || volume.kind != kind ||
        !fat_tables_are_in_place(volume, sector)) {
        return false;
    }
    volume.available_sectors = volume.total_sectors;
    const bool has_root_chain = volume.kind == FilesystemKind::Fat32;
    TreeReader tree(volume);
    if (!load_fat_cache(volume) || !tree.read_root()) return false;
    tree.mark_records_before_label();
    const uint32_t root = volume.fat.root_cluster;
    const FatChainLength root_chain = has_root_chain ? fat_chain_length(volume, root) : FatChainLength{};
    volume.mounted = check_cluster_chains(volume, {root, root_chain.links_to_check()}) &&
                     cluster_size_fits_the_chains(volume);
    if (volume.mounted && holds_clusters_that_nothing_names(volume, root_chain.clusters)) {
        volume.hold_read_only(kDoubtChains);
    }
    if (tree.every_folder_is_misplaced() && !a_folder_lies_where_the_boot_sector_puts_it(volume))
        leave_every_file_unread(volume);
    return volume.mounted;
}
