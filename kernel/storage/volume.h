// One open volume of any kind: where it lies, how it is laid out, and its files.
//
// Nothing here touches the mounted volume or the device table, so the same code serves a mount, a volume
// being formatted and the disk-image builder. A write or delete that fails leaves the file table as it was.
#pragma once

#include "kernel/storage/drive.h"
#include "kernel/storage/file_table.h"
#include "kernel/storage/kinds.h"

constexpr uint32_t kVolumeReadOnly = 1;

// What a mount read but could not trust. The next write would store what was read (a rewrite, or the
// in-place writer into the layout it was given), making the misreading permanent, so each of these holds the
// volume read-only; the files that read soundly stay readable. All but kDoubtUnkeptName are damage, which the
// mount's line names; that one is a sound name that this system cannot store back unchanged.
enum VolumeDoubt : uint32_t {
    kDoubtChains = 1 << 0,         // a directory's chain, or more than one file's (see cluster_census.h)
    kDoubtFolderRecords = 1 << 1,  // a folder without its own "." and "..", or such a record elsewhere
    kDoubtNames = 1 << 2,          // a character that FAT forbids, or a long name's pieces out of order
    kDoubtUnkeptName = 1 << 3,     // too long for a path, or with characters that a path cannot hold
    kDoubtStrayRecords = 1 << 4,   // a record that names clusters but is no file (see cluster_census.h)
};
constexpr uint32_t kDoubtsThatAreDamage =
    kDoubtChains | kDoubtFolderRecords | kDoubtNames | kDoubtStrayRecords;
constexpr uint32_t kFirstCluster = 2;  // on every kind of volume

struct Ekfs64Directory {
    uint32_t first_cluster = 0;  // 0 when it is empty
    uint32_t bytes = 0;
};

// The directory slots that a failed update may have left on the disk other than the file table has them.
struct Ekfs64Undo {
    size_t first_slot = 0;
    size_t end_slot = 0;

    bool is_pending() const { return first_slot < end_slot; }
};

// How many clusters are free in each stretch of the allocation table, so that a search for a free cluster
// passes over the stretches in use without reading their links: one count for each sector of the table (its
// 128 links) and one for each 128 such sectors. Counted when a search first needs them, and kept up with
// every link changed since; a table replaced whole comes without them.
struct FreeClusterCounts {
    static constexpr uint32_t kClustersPerSector = kSectorBytes / sizeof(uint32_t);
    static constexpr uint32_t kSectorsPerGroup = 128;
    static constexpr uint32_t kClustersPerGroup = kClustersPerSector * kSectorsPerGroup;

    ek::vector<uint8_t> in_sector;
    ek::vector<uint16_t> in_group;
};

// Sector numbers in both layouts count from the start of the volume.
struct EkfsLayout {
    uint32_t fat_start = 0;
    uint32_t fat_sectors = 0;
    Ekfs64Directory directory;  // EKFS64 only, like the rest
    uint32_t next_free_hint = 0;
    ByteBuffer dirty_fat_sectors;  // a flag for each: changed in the cache, not yet on disk
    size_t first_dirty_fat_sector = SIZE_MAX, end_dirty_fat_sectors = 0;  // where the flags that are set lie
    Ekfs64Undo undo;
    // The table on the disk lacks changes that the next change must write before its own: clusters that a
    // mount freed, which an interrupted change left, or those of a change that failed or stopped short of
    // writing them. (A change refused for want of room takes back its own, which the disk never saw.)
    bool table_is_behind = false;
    // The directory's chain, cluster by cluster, once it has been looked up; dropped when the chain shrinks.
    ek::vector<uint32_t> directory_clusters;
    FreeClusterCounts free_clusters;
};

// A long name has at most 255 characters, 13 to each 32-byte record. A label's own record follows its long
// name.
constexpr size_t kFatMaxLongNameBytes = 20 * 32;
constexpr size_t kFatMaxLabelBytes = kFatMaxLongNameBytes + 32;

struct FatGeometry {
    uint32_t reserved_sectors = 0;
    uint32_t fat_count = 0;
    uint32_t sectors_per_fat = 0;
    uint32_t root_entries = 0;  // 0 on FAT32, whose root is a cluster chain
    uint32_t root_cluster = 0;
    // The copy of the table that is read. FAT32 can turn mirroring off and name one copy as the live one;
    // the others may then be stale. A rewrite writes every copy alike.
    uint32_t active_table = 0;

    // The boot sector as the mount read it, or as the last rewrite wrote it; none while a new volume is being
    // formatted, which gets a serial of its own. A rewrite changes only the fields that describe its layout,
    // so that the serial and label, the boot code, the partition's place and all else stay as they were.
    bool has_boot_sector = false;
    uint8_t boot_sector[kSectorBytes] = {};

    // The label record of the root directory, which some systems show in place of the boot sector's, and the
    // long-name records before it, which others keep for a label in mixed case. A rewrite writes them back as
    // they lie, for only the system that wrote them knows what each of their bytes means for a label.
    uint32_t root_label_bytes = 0;  // 0 without a label record
    uint8_t root_label_records[kFatMaxLabelBytes] = {};
};

struct FilesystemState {
    constexpr FilesystemState() = default;
    FilesystemState(const DriveExtent& extent, uint32_t flags)
        : volume_flags(flags),
          drive(extent.drive),
          start_lba(extent.start_lba),
          available_sectors(extent.sector_count) {}

    bool mounted = false;
    bool damaged = false;  // a chain was found damaged when the volume was opened
    uint32_t doubts = 0;   // VolumeDoubt bits
    FilesystemKind kind = FilesystemKind::None;
    uint32_t volume_flags = 0;
    FileTable files;

    uint8_t drive = 0;
    uint32_t start_lba = 0;
    uint32_t total_sectors = 0;      // what the file system claims
    uint32_t available_sectors = 0;  // what it may use; never less than the total

    uint32_t sectors_per_cluster = 0;
    uint32_t data_start = 0;
    uint32_t cluster_count = 0;
    ByteBuffer fat_cache;  // the allocation table as it is on disk, read once

    EkfsLayout ekfs;
    FatGeometry fat;

    bool is_read_only() const { return (volume_flags & kVolumeReadOnly) != 0; }
    // The one way that a mount holds a volume read-only for what it found.
    void hold_read_only(VolumeDoubt doubt) {
        doubts |= doubt;
        volume_flags |= kVolumeReadOnly;
    }
    bool is_damaged() const { return damaged || (doubts & kDoubtsThatAreDamage) != 0; }
    DriveExtent extent() const { return {drive, start_lba, available_sectors}; }
    uint32_t cluster_bytes() const { return sectors_per_cluster * kSectorBytes; }
    uint32_t clusters_for(uint64_t bytes) const {
        return static_cast<uint32_t>(divide_rounding_up(bytes, cluster_bytes()));
    }
    bool has_cluster(uint32_t cluster) const {
        return cluster >= kFirstCluster && cluster - kFirstCluster < cluster_count;
    }
    uint64_t cluster_sector(uint32_t cluster) const {
        return data_start + uint64_t{cluster - kFirstCluster} * sectors_per_cluster;
    }
};

struct VolumeProbe {
    FilesystemKind kind = FilesystemKind::None;  // an EK16 volume counts as EKFS32
    uint32_t needed_sectors = 0;                 // the file system does not survive in fewer
};

// Looks at the extent's first sector; false when that cannot be read.
[[nodiscard]] bool storage_probe_volume(const DriveExtent& extent, VolumeProbe& probe);
FilesystemKind storage_detect_volume_filesystem(const DriveExtent& extent);

// Reads the directory of a volume that must be of the given kind. Contents are read on first use.
[[nodiscard]] bool volume_open(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind,
                               uint32_t volume_flags);

// Lays out an empty volume in memory; volume_flush writes it. Fails when the kind does not fit the size.
[[nodiscard]] bool volume_format(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind);

[[nodiscard]] bool fs_ensure_file_data_loaded(FilesystemState& volume, FileEntry& entry);
[[nodiscard]] bool fs_materialize_all_file_data(FilesystemState& volume);

// The index of the file that `path` names, however it is spelled, or kNoFile.
size_t volume_find_file(const FilesystemState& volume, const char* path);

// What became of a write. Whatever its reason, a write that fails leaves the file table as it was.
enum class WriteResult {
    Written,
    ReadOnlyVolume,      // or one that is not mounted
    NameTooLong,         // longer than kMaxPathLength once normalized
    NoName,              // nothing is left once normalized, as of "/" or "a/.."
    ForbiddenCharacter,  // one that the kind of volume cannot hold in a name
    FolderThere,
    ReadOnlyFile,
    // Too few free clusters, or more than 4 GiB. A rewrite also says so when memory runs out, and on FAT12
    // and FAT16 when the root directory, whose size is fixed, has too few records left for the names.
    NoRoom,
    TooManyFiles,  // the directory holds as many as its kind allows
    DamagedFile,   // another file cannot be read, and a rewrite writes every file back
    Failed,        // memory ran out, or the drive did not take the sectors
};

[[nodiscard]] WriteResult volume_write_file(FilesystemState& volume, const char* path, const void* data,
                                            uint64_t size);
// Refuses a folder that still holds files or folders, which the next rewrite would bring back.
[[nodiscard]] bool volume_delete_file(FilesystemState& volume, const char* path);

// `path` names a folder that holds files or folders.
bool volume_is_occupied_folder(const FilesystemState& volume, const char* path);

enum class WriteOutcome {
    Done,
    Refused,  // before anything was written
    Torn,     // part of it may be on the disk
};

// Writes the whole volume anew from the file table, every file contiguous.
[[nodiscard]] WriteOutcome volume_flush(FilesystemState& volume);

// A drive that fails a request often takes the next one. What puts back the volume after a failed write is
// tried this many times before the drive is taken to refuse it.
constexpr int kPutBackAttempts = 3;

// Runs `attempt` until it succeeds, at most kPutBackAttempts times; false when it never did.
template <typename Attempt>
bool attempt_to_put_back(Attempt attempt) {
    for (int tried = 0; tried < kPutBackAttempts; ++tried) {
        if (attempt()) return true;
    }
    return false;
}

// After a rewrite that was torn, memory holds the only sound copy of the volume: writes it whole again, as
// often as that takes. False when the drive refused every attempt.
[[nodiscard]] bool volume_flush_again(FilesystemState& volume);
