// Reading a disk's partition table: MBR at sector 0, GPT at sector 1 or EBPT at sector 65, in that order.
//
// Reading is lenient: a table that is not quite right is read as far as it can be, and its doubtful entries
// are listed as damaged. Of a GPT's checksums, only those that vouch for the entries count here, because
// they decide where every partition lies; whatever changes a table checks more (see editor.h).
#pragma once

#include "kernel/storage/devices.h"

// A used slot of the table. It may describe sectors that the disk does not have.
struct PartitionEntry {
    int32_t index = 0;  // the slot, from 1
    uint64_t first_lba = 0;
    uint64_t last_lba = 0;
    uint32_t volume_flags = 0;
    DeviceName name = {};
    bool listed = false;    // a device; the others only take up room
    bool damaged = false;   // its sectors may be another's, so nothing may read or change them
    bool extended = false;  // an MBR's extended partition: its sectors are those of the logical partitions
                            // inside it, which we do not read, so it is left alone as well

    bool is_sound() const { return listed && !damaged && !extended; }
};

// Which of a GPT's two copies of the entries the table shows.
enum class GptEntriesCopy : uint8_t {
    Primary,  // its header and checksum are intact
    Backup,   // the primary fails a checksum and the backup passes both
    Neither,  // every entry is damaged
};

struct StoragePartitionTable {
    StorageTableKind kind = StorageTableKind::Raw;
    uint8_t drive = 0;
    uint32_t disk_sectors = 0;
    uint32_t first_usable_lba = 0;
    uint32_t last_usable_lba = 0;
    uint32_t entry_count = 0;
    ek::vector<PartitionEntry> partitions;

    bool hides_gpt = false;  // an MBR that also has a protective entry
    DeviceName name = {};    // EBPT only

    // GPT only. With the backup's entries, the geometry is the backup header's too.
    GptEntriesCopy entries_copy = GptEntriesCopy::Primary;
    uint32_t entries_lba = 0;
    uint32_t entry_size = 0;
    uint32_t entry_array_sectors = 0;
    uint32_t backup_entries_lba = 0;
    uint32_t alternate_header_lba = 0;
    ByteBuffer gpt_entries;

    const PartitionEntry* find(int32_t index) const {
        for (const PartitionEntry& entry : partitions) {
            if (entry.index == index) return &entry;
        }
        return nullptr;
    }

    DriveExtent extent_of(const PartitionEntry& entry) const {
        return {drive, static_cast<uint32_t>(entry.first_lba),
                static_cast<uint32_t>(entry.last_lba - entry.first_lba + 1)};
    }
};

// A disk without a table is no failure: its kind is Raw. An entry is damaged when it leaves the usable area,
// shares a sector with another, or comes from a GPT whose checksums vouch for neither copy of the entries.
[[nodiscard]] bool storage_read_partition_table(uint8_t drive, uint32_t disk_sectors,
                                                StoragePartitionTable& table);

// The checksum that a GPT header in `sector` should carry, and whether it does, at the sector where it says
// it is.
uint32_t gpt_header_crc(Sector sector);
bool gpt_header_is_intact(const Sector& sector, uint32_t lba);

// Whether the range lies in the table's usable area, clear of every partition but the one in slot `except`.
bool partition_range_is_free(const StoragePartitionTable& table, uint32_t start_lba, uint32_t sector_count,
                             int32_t except = 0);
