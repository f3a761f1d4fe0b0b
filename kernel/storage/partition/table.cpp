// Recognises a disk's partition table and lists its entries.
#include "kernel/storage/partition/table.h"

#include "kernel/storage/partition/format.h"
#include "runtime/base/crc32.h"
#include "runtime/ek/algorithm.h"

namespace {

constexpr uint32_t kGptMaxEntries = 4096;

bool is_all_zero(const uint8_t* begin, const uint8_t* end) {
    while (begin != end && *begin == 0) ++begin;
    return begin == end;
}

MbrEntry mbr_entry(const Sector& sector, uint32_t slot) {
    return ek::load_le<MbrEntry>(sector.bytes + kMbrEntriesOffset + slot * sizeof(MbrEntry));
}

bool storage_sector_has_mbr_partitions(const Sector& sector) {
    for (uint32_t slot = 0; slot < kMbrEntryCount; ++slot) {
        if (mbr_entry(sector, slot).is_partition()) return has_boot_signature(sector);
    }
    return false;
}

// A FAT boot sector has the same signature, so an MBR without partitions must be entirely blank.
bool storage_sector_is_empty_mbr(const Sector& sector) {
    const uint8_t* disk_signature = sector.bytes + kMbrDiskSignatureOffset;
    return has_boot_signature(sector) && is_all_zero(sector.bytes, disk_signature) &&
           is_all_zero(disk_signature + sizeof(uint32_t), sector.bytes + kBootSignatureOffset);
}

bool read_mbr(const Sector& sector, StoragePartitionTable& table) {
    table.kind = StorageTableKind::Mbr;
    table.first_usable_lba = 1;
    table.last_usable_lba = table.disk_sectors - 1;
    table.entry_count = kMbrEntryCount;
    for (uint32_t slot = 0; slot < kMbrEntryCount; ++slot) {
        const MbrEntry entry = mbr_entry(sector, slot);
        table.hides_gpt |= entry.type == kMbrProtectiveType;
        if (!entry.is_partition()) continue;
        const PartitionEntry partition = {.index = static_cast<int32_t>(slot + 1),
                                          .first_lba = entry.start_lba,
                                          .last_lba = uint64_t{entry.start_lba} + entry.sector_count - 1,
                                          .listed = entry.start_lba != 0,
                                          .extended = entry.is_extended()};
        if (!table.partitions.try_push_back(partition)) return false;
    }
    return true;
}

uint64_t gpt_array_sectors(const GptHeader& header) {
    return divide_rounding_up(uint64_t{header.entry_count} * header.entry_size, kSectorBytes);
}

bool has_plausible_entries(const GptHeader& header) {
    return header.entry_count >= 1 && header.entry_count <= kGptMaxEntries &&
           header.entry_size >= sizeof(GptEntry) && header.entry_size % 8 == 0;
}

// In order on the disk: this header, the array, the usable area, the backup array, the backup header.
bool is_gpt(const GptHeader& header, uint32_t disk_sectors) {
    const uint64_t array_sectors = gpt_array_sectors(header);
    return header.is_well_formed() && header.my_lba == kGptHeaderLba && has_plausible_entries(header) &&
           header.entries_lba > kGptHeaderLba && header.entries_lba < disk_sectors &&
           header.entries_lba + array_sectors <= header.first_usable_lba &&
           header.first_usable_lba <= header.last_usable_lba && header.last_usable_lba < disk_sectors &&
           header.last_usable_lba + array_sectors < header.alternate_lba &&
           header.alternate_lba < disk_sectors;
}

// The same from the other end: the usable area, this array, this header at `lba`. The primary array must
// fit in front of the usable area too.
bool is_gpt_backup(const GptHeader& header, uint64_t lba) {
    const uint64_t array_sectors = gpt_array_sectors(header);
    return header.is_well_formed() && header.my_lba == lba && header.alternate_lba == kGptHeaderLba &&
           has_plausible_entries(header) && header.first_usable_lba > kGptHeaderLba + array_sectors &&
           header.first_usable_lba <= header.last_usable_lba && header.last_usable_lba < header.entries_lba &&
           header.entries_lba < lba && array_sectors <= lba - header.entries_lba;
}

bool array_matches(const GptHeader& header, const ByteBuffer& array) {
    return ek::crc32(array.data(), size_t{header.entry_count} * header.entry_size) == header.entries_crc;
}

// False when the array cannot be allocated or read.
bool read_gpt_array(uint8_t drive, const GptHeader& header, ByteBuffer& array) {
    return try_allocate(array, gpt_array_sectors(header) * kSectorBytes) &&
           load_drive_bytes(drive, static_cast<uint32_t>(header.entries_lba), array.data(), array.size());
}

// Values wider than 32 bits are cut to their low half; the checks above keep them below the disk's size.
void take_gpt_layout(const GptHeader& header, StoragePartitionTable& table) {
    table.first_usable_lba = static_cast<uint32_t>(header.first_usable_lba);
    table.last_usable_lba = static_cast<uint32_t>(header.last_usable_lba);
    table.entry_count = header.entry_count;
    table.entry_size = header.entry_size;
    table.entry_array_sectors = static_cast<uint32_t>(gpt_array_sectors(header));
}

// The backup, when both of its checksums vouch for it, gives the table its layout and its entries.
bool take_sound_backup(const GptHeader& primary, StoragePartitionTable& table) {
    Sector sector;
    ByteBuffer array;
    const auto lba = static_cast<uint32_t>(primary.alternate_lba);
    if (!read_sector(table.drive, lba, sector)) return false;
    const auto backup = ek::load_le<GptHeader>(sector.bytes);
    if (!is_gpt_backup(backup, lba) || !gpt_header_is_intact(sector, lba) ||
        !read_gpt_array(table.drive, backup, array) || !array_matches(backup, array)) {
        return false;
    }
    take_gpt_layout(backup, table);
    table.backup_entries_lba = static_cast<uint32_t>(backup.entries_lba);
    table.gpt_entries = ek::move(array);
    return true;
}

void copy_gpt_name(const GptEntry& entry, DeviceName& name) {
    for (size_t i = 0; i < kDeviceNameLength && entry.name[i] != 0; ++i) {
        name[i] = entry.name[i] >= ' ' && entry.name[i] <= '~' ? static_cast<char>(entry.name[i]) : '?';
    }
}

bool add_gpt_entries(StoragePartitionTable& table) {
    const ByteBuffer& array = table.gpt_entries;
    for (uint32_t slot = 0; slot < table.entry_count; ++slot) {
        const auto entry = ek::load_le<GptEntry>(array.data() + size_t{slot} * table.entry_size);
        if (!entry.is_used() || entry.first_lba == 0 || entry.first_lba > entry.last_lba) continue;
        PartitionEntry partition = {.index = static_cast<int32_t>(slot + 1),
                                    .first_lba = entry.first_lba,
                                    .last_lba = entry.last_lba,
                                    .listed = entry.last_lba < table.disk_sectors,
                                    .damaged = table.entries_copy == GptEntriesCopy::Neither};
        copy_gpt_name(entry, partition.name);
        if (!table.partitions.try_push_back(partition)) return false;
    }
    return true;
}

// An entry that no checksum vouches for may place a partition over another's data, so the entries come
// from the first copy whose header and array both pass, as the firmware takes them.
bool read_gpt(const Sector& sector, StoragePartitionTable& table) {
    const auto header = ek::load_le<GptHeader>(sector.bytes);
    table.kind = StorageTableKind::Gpt;
    take_gpt_layout(header, table);
    table.entries_lba = static_cast<uint32_t>(header.entries_lba);
    table.alternate_header_lba = static_cast<uint32_t>(header.alternate_lba);
    table.backup_entries_lba = table.alternate_header_lba - table.entry_array_sectors;
    if (!read_gpt_array(table.drive, header, table.gpt_entries)) return false;

    if (!gpt_header_is_intact(sector, kGptHeaderLba) || !array_matches(header, table.gpt_entries)) {
        table.entries_copy =
            take_sound_backup(header, table) ? GptEntriesCopy::Backup : GptEntriesCopy::Neither;
    }
    return add_gpt_entries(table);
}

bool storage_parse_ebpt_header(const EbptHeader& header, StoragePartitionTable& table) {
    table.kind = StorageTableKind::Ebpt;
    table.first_usable_lba = kEbptLba + 1;
    table.last_usable_lba = table.disk_sectors - 1;
    table.entry_count = header.entry_count;
    memcpy(table.name, header.name, kDeviceNameLength);

    for (uint32_t slot = 0; slot < table.entry_count; ++slot) {
        const EbptEntry& entry = header.entries[slot];
        if (!entry.used || entry.start_lba >= table.disk_sectors) continue;
        const uint64_t end =
            entry.sector_count != 0 ? uint64_t{entry.start_lba} + entry.sector_count : table.disk_sectors;
        PartitionEntry partition = {.index = static_cast<int32_t>(slot + 1),
                                    .first_lba = entry.start_lba,
                                    .last_lba = end - 1,
                                    .volume_flags = entry.type,
                                    .listed = entry.start_lba > kEbptLba && end <= table.disk_sectors};
        memcpy(partition.name, entry.name, kDeviceNameLength);
        if (!table.partitions.try_push_back(partition)) return false;
    }
    return true;
}

bool read_entries(StoragePartitionTable& table) {
    Sector sector;
    if (table.disk_sectors == 0 || !read_sector(table.drive, 0, sector)) return false;
    if (storage_sector_has_mbr_partitions(sector) || storage_sector_is_empty_mbr(sector))
        return read_mbr(sector, table);

    if (table.disk_sectors > kGptHeaderLba && read_sector(table.drive, kGptHeaderLba, sector)) {
        if (is_gpt(ek::load_le<GptHeader>(sector.bytes), table.disk_sectors)) return read_gpt(sector, table);
    }
    if (table.disk_sectors > kEbptLba && read_sector(table.drive, kEbptLba, sector)) {
        const auto header = ek::load_le<EbptHeader>(sector.bytes);
        if (header.is_valid_on(table.disk_sectors)) return storage_parse_ebpt_header(header, table);
    }
    return true;
}

// In a sound table every entry lies in the usable area, which keeps it off the table's own sectors, and no
// two entries share a sector. Of two that do, either may be the one that holds the data, so both are damaged.
// The readers have already marked what they know to be damaged on its own.
bool mark_damaged_entries(StoragePartitionTable& table) {
    ek::vector<PartitionEntry*> by_start;
    if (!by_start.try_reserve(table.partitions.size())) return false;
    for (PartitionEntry& entry : table.partitions) {
        entry.damaged |= entry.first_lba < table.first_usable_lba || entry.last_lba > table.last_usable_lba;
        by_start.push_back(&entry);
    }
    const auto starts_earlier = [](const PartitionEntry* a, const PartitionEntry* b) {
        return a->first_lba < b->first_lba;
    };
    if (!ek::try_sort(by_start.begin(), by_start.end(), starts_earlier)) return false;

    // In that order, an entry shares a sector with another exactly when an earlier one reaches into it or
    // the next one begins inside it.
    uint64_t reach = 0;
    for (size_t i = 0; i < by_start.size(); ++i) {
        PartitionEntry& entry = *by_start[i];
        const bool is_reached = i != 0 && reach >= entry.first_lba;
        const bool is_entered = i + 1 != by_start.size() && by_start[i + 1]->first_lba <= entry.last_lba;
        entry.damaged |= is_reached || is_entered;
        reach = ek::max(reach, entry.last_lba);
    }
    return true;
}

}  // namespace

bool storage_read_partition_table(uint8_t drive, uint32_t disk_sectors, StoragePartitionTable& table) {
    table = {.drive = drive, .disk_sectors = disk_sectors};
    return read_entries(table) && mark_damaged_entries(table);
}

uint32_t gpt_header_crc(Sector sector) {
    ek::store_le(sector.bytes + offsetof(GptHeader, header_crc), uint32_t{0});
    return ek::crc32(sector.bytes, ek::load_le<GptHeader>(sector.bytes).header_size);
}

bool gpt_header_is_intact(const Sector& sector, uint32_t lba) {
    const auto header = ek::load_le<GptHeader>(sector.bytes);
    return header.is_well_formed() && header.my_lba == lba && header.header_crc == gpt_header_crc(sector);
}

bool partition_range_is_free(const StoragePartitionTable& table, uint32_t start_lba, uint32_t sector_count,
                             int32_t except) {
    const uint64_t last_lba = uint64_t{start_lba} + sector_count - 1;
    if (sector_count == 0 || start_lba < table.first_usable_lba || last_lba > table.last_usable_lba)
        return false;
    for (const PartitionEntry& other : table.partitions) {
        if (other.index != except && other.first_lba <= last_lba && start_lba <= other.last_lba) return false;
    }
    return true;
}
