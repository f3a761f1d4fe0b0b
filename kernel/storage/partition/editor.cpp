// Creates partition tables and changes their entries.
#include "kernel/storage/partition/editor.h"

#include "kernel/storage/hooks.h"
#include "runtime/base/crc32.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"

namespace {

constexpr uint32_t kGptRevision = 0x00010000;
constexpr uint32_t kNewGptEntryCount = 128;
constexpr uint32_t kNewGptArraySectors = kNewGptEntryCount * sizeof(GptEntry) / kSectorBytes;
constexpr uint32_t kNewGptFirstUsableLba = kGptHeaderLba + 1 + kNewGptArraySectors;
constexpr uint32_t kSmallestGptDisk = 2 * kNewGptFirstUsableLba;  // one usable sector

void storage_fill_random_guid(Guid& guid) {
    for (size_t offset = 0; offset < sizeof guid; offset += sizeof(uint32_t)) {
        ek::store_le(guid.bytes + offset, storage_fresh_identifier());
    }
    guid.bytes[6] = (guid.bytes[6] & 0x0F) | 0x40;  // version: random
    guid.bytes[8] = (guid.bytes[8] & 0x3F) | 0x80;  // variant
}

// The cylinder addresses say "out of range, go by the LBA".
void storage_write_mbr_entry(uint8_t* slot, uint8_t status, uint8_t type, uint32_t start_lba,
                             uint32_t sector_count) {
    ek::store_le(slot,
                 MbrEntry{status, {0xFE, 0xFF, 0xFF}, type, {0xFE, 0xFF, 0xFF}, start_lba, sector_count});
}

Sector make_empty_mbr() {
    Sector sector;
    ek::store_le(sector.bytes + kMbrDiskSignatureOffset, storage_fresh_identifier());
    ek::store_le(sector.bytes + kBootSignatureOffset, kBootSignature);
    return sector;
}

uint32_t gpt_array_crc(const StoragePartitionTable& table) {
    return ek::crc32(table.gpt_entries.data(), size_t{table.entry_count} * table.entry_size);
}

void seal_gpt_header(Sector& sector, uint32_t entries_lba, uint32_t entries_crc) {
    ek::store_le(sector.bytes + offsetof(GptHeader, entries_lba), uint64_t{entries_lba});
    ek::store_le(sector.bytes + offsetof(GptHeader, entries_crc), entries_crc);
    ek::store_le(sector.bytes + offsetof(GptHeader, header_crc), gpt_header_crc(sector));
}

bool write_gpt(const StoragePartitionTable& table, Sector& primary, Sector& backup) {
    const ByteBuffer& array = table.gpt_entries;
    const uint32_t crc = gpt_array_crc(table);
    seal_gpt_header(primary, table.entries_lba, crc);
    seal_gpt_header(backup, table.backup_entries_lba, crc);
    return write_drive_bytes(table.drive, table.entries_lba, array.data(), array.size()) &&
           write_drive_bytes(table.drive, table.backup_entries_lba, array.data(), array.size()) &&
           write_sector(table.drive, kGptHeaderLba, primary) &&
           write_sector(table.drive, table.alternate_header_lba, backup);
}

bool write_new_gpt(uint8_t drive, uint32_t disk_sectors) {
    const uint32_t last_lba = disk_sectors - 1;
    StoragePartitionTable table = {.drive = drive,
                                   .entry_count = kNewGptEntryCount,
                                   .entries_lba = kGptHeaderLba + 1,
                                   .entry_size = sizeof(GptEntry),
                                   .backup_entries_lba = last_lba - kNewGptArraySectors,
                                   .alternate_header_lba = last_lba};
    if (!try_allocate(table.gpt_entries, kNewGptArraySectors * kSectorBytes)) return false;

    Sector mbr = make_empty_mbr();
    storage_write_mbr_entry(mbr.bytes + kMbrEntriesOffset, 0, kMbrProtectiveType, kGptHeaderLba, last_lba);

    GptHeader header = {.signature = kGptSignature,
                        .revision = kGptRevision,
                        .header_size = sizeof(GptHeader),
                        .my_lba = kGptHeaderLba,
                        .alternate_lba = last_lba,
                        .first_usable_lba = kNewGptFirstUsableLba,
                        .last_usable_lba = table.backup_entries_lba - 1,
                        .entry_count = table.entry_count,
                        .entry_size = table.entry_size};
    storage_fill_random_guid(header.disk_guid);
    Sector primary, backup;
    ek::store_le(primary.bytes, header);
    header.my_lba = last_lba;
    header.alternate_lba = kGptHeaderLba;
    ek::store_le(backup.bytes, header);
    return write_sector(drive, 0, mbr) && write_gpt(table, primary, backup);
}

// Leaves what was there in `header`.
bool erase_if_gpt_header(uint8_t drive, uint32_t lba, GptHeader& header) {
    Sector sector;
    if (!read_sector(drive, lba, sector)) return false;
    header = ek::load_le<GptHeader>(sector.bytes);
    return header.signature != kGptSignature || write_sector(drive, lba, Sector());
}

bool erase_gpt_headers(uint8_t drive, uint32_t disk_sectors) {
    if (disk_sectors <= kGptHeaderLba) return true;
    GptHeader primary, backup;
    if (!erase_if_gpt_header(drive, kGptHeaderLba, primary)) return false;

    // The backup is not in the last sector when the disk has grown since the table was made.
    const bool names_backup = primary.signature == kGptSignature && primary.alternate_lba < disk_sectors;
    if (names_backup && !erase_if_gpt_header(drive, static_cast<uint32_t>(primary.alternate_lba), backup)) {
        return false;
    }
    return erase_if_gpt_header(drive, disk_sectors - 1, backup);
}

}  // namespace

bool storage_can_create_table(StorageTableKind kind, uint32_t disk_sectors) {
    return kind == StorageTableKind::Mbr ||
           (kind == StorageTableKind::Gpt && disk_sectors >= kSmallestGptDisk);
}

bool storage_write_new_table(uint8_t drive, uint32_t disk_sectors, StorageTableKind kind) {
    if (!storage_can_create_table(kind, disk_sectors) || !storage_erase_table_headers(drive, disk_sectors)) {
        return false;
    }
    return kind == StorageTableKind::Gpt ? write_new_gpt(drive, disk_sectors)
                                         : write_sector(drive, 0, make_empty_mbr());
}

bool storage_erase_table_headers(uint8_t drive, uint32_t disk_sectors) {
    if (!erase_gpt_headers(drive, disk_sectors)) return false;
    if (disk_sectors <= kEbptLba) return true;
    Sector sector;
    if (!read_sector(drive, kEbptLba, sector)) return false;
    return !ek::load_le<EbptHeader>(sector.bytes).is_valid_on(disk_sectors) ||
           write_sector(drive, kEbptLba, Sector());
}

bool storage_write_ebpt_name(uint8_t drive, uint32_t disk_sectors, int32_t index, const DeviceName& name) {
    Sector sector;
    if (!read_sector(drive, kEbptLba, sector)) return false;
    auto header = ek::load_le<EbptHeader>(sector.bytes);
    if (!header.is_valid_on(disk_sectors) || index < 0 || index > header.entry_count) return false;

    char* field = index == kWholeDiskIndex ? header.name : header.entries[index - 1].name;
    memset(field, 0, kDeviceNameLength);
    memcpy(field, name, strlen(name));
    ek::store_le(sector.bytes, header);
    return write_sector(drive, kEbptLba, sector);
}

bool PartitionEditor::open(uint8_t drive, uint32_t disk_sectors) {
    if (!storage_read_partition_table(drive, disk_sectors, table_)) return false;
    if (is_gpt()) return open_gpt();
    return table_.kind == StorageTableKind::Mbr && !table_.hides_gpt && read_sector(drive, 0, primary_);
}

// Fresh checksums over damaged records would pass the damage off as sound, and destroy the good copy. So
// both headers must be intact and the entries the primary's own, which its checksums vouch for.
bool PartitionEditor::open_gpt() {
    return table_.entries_copy == GptEntriesCopy::Primary &&
           read_sector(table_.drive, kGptHeaderLba, primary_) &&
           gpt_header_is_intact(primary_, kGptHeaderLba) &&
           read_sector(table_.drive, table_.alternate_header_lba, backup_) &&
           gpt_header_is_intact(backup_, table_.alternate_header_lba);
}

uint8_t* PartitionEditor::slot(int32_t index) {
    const auto position = static_cast<size_t>(index - 1);
    return is_gpt() ? table_.gpt_entries.data() + position * table_.entry_size
                    : primary_.bytes + kMbrEntriesOffset + position * sizeof(MbrEntry);
}

// 0 when the table is full.
int32_t PartitionEditor::find_free_slot() {
    for (int32_t index = 1; index <= static_cast<int32_t>(table_.entry_count); ++index) {
        const bool used = is_gpt() ? ek::load_le<GptEntry>(slot(index)).is_used()
                                   : ek::load_le<MbrEntry>(slot(index)).is_partition();
        if (!used) return index;
    }
    return 0;
}

bool PartitionEditor::add(uint32_t start_lba, uint32_t sector_count, const Guid& type, const char* name) {
    const int32_t index = find_free_slot();
    if (index == 0 || !partition_range_is_free(table_, start_lba, sector_count) ||
        !table_.partitions.try_push_back({.index = index, .listed = true})) {
        return false;
    }

    if (is_gpt()) {
        GptEntry entry = {.type = type};
        storage_fill_random_guid(entry.unique_guid);
        char text[sizeof entry.name / sizeof entry.name[0]];
        if (name) {
            snprintf(text, sizeof text, "%s", name);
        } else {
            snprintf(text, sizeof text, "Partition %d", index);
        }
        for (size_t i = 0; text[i] != '\0'; ++i) {
            entry.name[i] = static_cast<uint8_t>(text[i]);
        }
        memset(slot(index), 0, table_.entry_size);
        ek::store_le(slot(index), entry);
    } else {
        ek::store_le(slot(index), MbrEntry{.type = kMbrKelmoraType});
    }
    place(index, start_lba, sector_count);
    return true;
}

void PartitionEditor::place(int32_t index, uint32_t start_lba, uint32_t sector_count) {
    const uint64_t last_lba = uint64_t{start_lba} + sector_count - 1;
    for (PartitionEntry& partition : table_.partitions) {
        if (partition.index != index) continue;
        partition.first_lba = start_lba;
        partition.last_lba = last_lba;
    }

    uint8_t* bytes = slot(index);
    if (is_gpt()) {
        ek::store_le(bytes + offsetof(GptEntry, first_lba), uint64_t{start_lba});
        ek::store_le(bytes + offsetof(GptEntry, last_lba), last_lba);
    } else {
        const auto old = ek::load_le<MbrEntry>(bytes);
        storage_write_mbr_entry(bytes, old.status, old.type, start_lba, sector_count);
    }
}

bool PartitionEditor::commit() {
    return is_gpt() ? write_gpt(table_, primary_, backup_) : write_sector(table_.drive, 0, primary_);
}
