// The geometry of a FAT volume: read from a boot sector, chosen for a new volume, and written back.
#include "kernel/storage/clusters.h"
#include "kernel/storage/fat/fat.h"
#include "kernel/storage/fat/format.h"
#include "runtime/base/byte_cursor.h"

namespace {

struct FatVariant {
    FilesystemKind kind;
    uint32_t min_clusters;  // the cluster count alone tells the three apart
    uint32_t max_clusters;
    FatGeometry fresh_geometry;
    const char* type_text;
};

constexpr FatVariant kVariants[] = {
    {FilesystemKind::Fat12,
     1,
     4084,
     {.reserved_sectors = 1, .fat_count = 2, .root_entries = 224},
     "FAT12   "},
    {FilesystemKind::Fat16,
     4085,
     65524,
     {.reserved_sectors = 1, .fat_count = 2, .root_entries = 512},
     "FAT16   "},
    {FilesystemKind::Fat32, 65525, 268435444, {.reserved_sectors = 32, .fat_count = 2}, "FAT32   "},
};

constexpr uint32_t kMaxSectorsPerCluster = 128;
constexpr char kFreshLabel[] = "REZORARAR  ";

// The volume id has a serial, a label and a type.
constexpr uint8_t kFatVolumeIdSignature = 0x29;
constexpr uint16_t kInfoSector = 1;
constexpr uint16_t kBackupBootSector = 6;

// FAT32's extended flags: with mirroring off, only the copy that they name is kept up to date.
constexpr uint16_t kFatMirroringOff = 0x80;
constexpr uint16_t kFatActiveTableMask = 0x0F;

const FatVariant& variant_of(FilesystemKind kind) {
    return kVariants[static_cast<uint32_t>(kind) - static_cast<uint32_t>(FilesystemKind::Fat12)];
}

FilesystemKind kind_for_cluster_count(uint32_t cluster_count) {
    for (const FatVariant& variant : kVariants) {
        if (cluster_count <= variant.max_clusters) return variant.kind;
    }
    return FilesystemKind::None;
}

// Places the data area behind the tables and the root; false when they leave nothing.
bool place_data_area(FilesystemState& volume) {
    const FatGeometry& geometry = volume.fat;
    const uint64_t data_start = geometry.reserved_sectors +
                                uint64_t{geometry.fat_count} * geometry.sectors_per_fat +
                                fat_root_sectors(geometry);
    if (data_start >= volume.total_sectors) return false;
    volume.data_start = static_cast<uint32_t>(data_start);
    volume.cluster_count = (volume.total_sectors - volume.data_start) / volume.sectors_per_cluster;
    return true;
}

// The volume id follows the fields that FAT32 adds, where it has them.
size_t volume_id_offset(FilesystemKind kind) {
    return sizeof(FatBootSector) + (kind == FilesystemKind::Fat32 ? sizeof(Fat32Fields) : 0);
}

// What a boot sector of ours says besides the layout.
void encode_fresh_boot_sector(const FilesystemState& volume, uint32_t serial, uint8_t* sector) {
    FatBootSector boot = {
        .jump = {0xEB, 0x3C, 0x90},
        .media = kFixedDiskMedia,
        .sectors_per_track = 63,
        .heads = 255,
    };
    memcpy(boot.maker, "ZIDIDEDI", sizeof boot.maker);
    ek::store_le(sector, boot);

    if (volume.kind == FilesystemKind::Fat32) {
        const bool has_backup = volume.fat.reserved_sectors > kBackupBootSector;
        ek::store_le(sector + sizeof boot,
                     Fat32Fields{.info_sector = kInfoSector,
                                 .backup_boot_sector = has_backup ? kBackupBootSector : uint16_t{0}});
    }

    FatVolumeId id = {.drive_number = kFirstDiskDrive, .signature = kFatVolumeIdSignature};
    ek::store_le(id.serial, serial);
    memcpy(id.label, kFreshLabel, sizeof id.label);
    memcpy(id.type, variant_of(volume.kind).type_text, sizeof id.type);
    ek::store_le(sector + volume_id_offset(volume.kind), id);
    ek::store_le(sector + kBootSignatureOffset, kBootSignature);
}

// The fields that say where everything lies, each where the sector has it: a total that fits in 16 bits but
// is given in 32 stays there.
void encode_layout(const FilesystemState& volume, uint32_t root_cluster, uint8_t* sector) {
    const FatGeometry& geometry = volume.fat;
    const bool is_fat32 = volume.kind == FilesystemKind::Fat32;
    auto boot = ek::load_le<FatBootSector>(sector);
    boot.bytes_per_sector = kSectorBytes;
    boot.sectors_per_cluster = static_cast<uint8_t>(volume.sectors_per_cluster);
    boot.reserved_sectors = static_cast<uint16_t>(geometry.reserved_sectors);
    boot.fat_count = static_cast<uint8_t>(geometry.fat_count);
    boot.root_entries = static_cast<uint16_t>(geometry.root_entries);
    boot.sectors_per_fat_16 = static_cast<uint16_t>(is_fat32 ? 0 : geometry.sectors_per_fat);
    const bool in_16_bits =
        volume.total_sectors <= UINT16_MAX && (boot.total_sectors_16 != 0 || boot.total_sectors_32 == 0);
    boot.total_sectors_16 = static_cast<uint16_t>(in_16_bits ? volume.total_sectors : 0);
    if (!in_16_bits) boot.total_sectors_32 = volume.total_sectors;
    ek::store_le(sector, boot);

    if (is_fat32) {
        auto fields = ek::load_le<Fat32Fields>(sector + sizeof boot);
        fields.sectors_per_fat = geometry.sectors_per_fat;
        fields.root_cluster = root_cluster;
        ek::store_le(sector + sizeof boot, fields);
    }
}

constexpr char kInfoSignature[] = "RRaA";
constexpr char kInfoSecondSignature[] = "rrAa";
constexpr size_t kInfoSecondSignatureOffset = 484;
constexpr size_t kInfoCountsOffset = 488;

bool has_info_signatures(const uint8_t* sector) {
    return memcmp(sector, kInfoSignature, 4) == 0 &&
           memcmp(sector + kInfoSecondSignatureOffset, kInfoSecondSignature, 4) == 0;
}

// The free count and the next free cluster change with every rewrite; we say that they are unknown.
void encode_info_counts(uint8_t* sector) {
    ek::store_le(sector + kInfoCountsOffset, UINT64_MAX);
}

void encode_fresh_info_sector(uint8_t* sector) {
    memcpy(sector, kInfoSignature, 4);
    memcpy(sector + kInfoSecondSignatureOffset, kInfoSecondSignature, 4);
    ek::store_le(sector + kBootSignatureOffset, kBootSignature);
}

// The table must hold every cluster's entry. It may be larger: formatters pad it, and some are told its size
// (a table made for twice the clusters is then no sign that the cluster size was misread, which only the
// chains can show).
bool table_fits_the_clusters(const FilesystemState& volume) {
    return allocation_table_sectors(volume.kind, volume.cluster_count) <= volume.fat.sectors_per_fat;
}

}  // namespace

bool fat_table_has_room_for_twice_the_clusters(const FilesystemState& volume) {
    const uint64_t needed = allocation_table_sectors(volume.kind, volume.cluster_count);
    return volume.fat.sectors_per_fat + 2 >= 2 * needed;
}

bool fat_detect_type_from_boot_sector(const Sector& sector, FilesystemState& volume) {
    const auto boot = ek::load_le<FatBootSector>(sector.bytes);
    const auto fat32 = ek::load_le<Fat32Fields>(sector.bytes + sizeof boot);
    FatGeometry& geometry = volume.fat;
    geometry = {boot.reserved_sectors, boot.fat_count,
                boot.sectors_per_fat_16 != 0 ? boot.sectors_per_fat_16 : fat32.sectors_per_fat,
                boot.root_entries, fat32.root_cluster};
    volume.sectors_per_cluster = boot.sectors_per_cluster;
    volume.total_sectors = boot.total_sectors_16 != 0 ? boot.total_sectors_16 : boot.total_sectors_32;

    if (!has_boot_signature(sector) || boot.bytes_per_sector != kSectorBytes ||
        __builtin_popcount(volume.sectors_per_cluster) != 1 || geometry.reserved_sectors == 0 ||
        geometry.fat_count == 0 ||
        (volume.available_sectors != 0 && volume.total_sectors > volume.available_sectors) ||
        !place_data_area(volume)) {
        return false;
    }

    volume.kind = kind_for_cluster_count(volume.cluster_count);
    if (volume.kind == FilesystemKind::None) return false;
    // Formatters do make FAT32 volumes with too few clusters for the name.
    if (boot.sectors_per_fat_16 == 0 && geometry.root_entries == 0) volume.kind = FilesystemKind::Fat32;

    // A count that leaves the fixed root's last sector part-filled is off, or was given so to a formatter
    // that then puts the data area inside that sector, not behind it. Either way, read behind it, every
    // file would come from the wrong sectors.
    const bool has_root =
        volume.kind == FilesystemKind::Fat32
            ? geometry.root_entries == 0 && geometry.root_cluster >= kFirstCluster
            : geometry.root_entries != 0 && geometry.root_entries * kFatRecordBytes % kSectorBytes == 0;
    if (!has_root || !table_fits_the_clusters(volume)) return false;
    if (volume.kind == FilesystemKind::Fat32 && (fat32.flags & kFatMirroringOff)) {
        geometry.active_table = fat32.flags & kFatActiveTableMask;
        if (geometry.active_table >= geometry.fat_count) return false;
    }
    geometry.has_boot_sector = true;
    memcpy(geometry.boot_sector, sector.bytes, sizeof geometry.boot_sector);
    return true;
}

// A table's first entry repeats the media byte, with every other bit set. The fields that place the tables
// (reserved sectors, sectors a table, number of tables) have no other check, and one that is off would show
// the root from the wrong sectors: as empty, which the next write would make permanent.
bool fat_tables_are_in_place(const FilesystemState& volume, const Sector& boot_sector) {
    const uint8_t media = ek::load_le<FatBootSector>(boot_sector.bytes).media;
    const uint32_t first_entry = (end_of_chain(volume.kind) & ~uint32_t{UINT8_MAX}) | media;
    const FatGeometry& geometry = volume.fat;
    Sector sector;
    for (uint32_t copy = 0; copy < geometry.fat_count; ++copy) {
        const uint64_t start = geometry.reserved_sectors + uint64_t{copy} * geometry.sectors_per_fat;
        if (!volume_read(volume, start, sector.bytes, kSectorBytes) ||
            fat_entry_get(sector.bytes, volume.kind, 0) != first_entry) {
            return false;
        }
    }
    return true;
}

bool fat_choose_geometry(FilesystemState& volume) {
    const FatVariant& variant = variant_of(volume.kind);
    FatGeometry& geometry = volume.fat;
    geometry = variant.fresh_geometry;
    const uint32_t fixed_sectors = geometry.reserved_sectors + fat_root_sectors(geometry);
    if (fixed_sectors >= volume.total_sectors) return false;

    for (uint32_t size = 1; size <= kMaxSectorsPerCluster; size *= 2) {
        const ClusterPlan plan =
            plan_clusters(volume.kind, volume.total_sectors - fixed_sectors, geometry.fat_count, size);
        if (plan.cluster_count >= variant.min_clusters && plan.cluster_count <= variant.max_clusters) {
            volume.sectors_per_cluster = size;
            geometry.sectors_per_fat = plan.table_sectors;
            return place_data_area(volume);
        }
    }
    return false;
}

void fat_encode_reserved_sectors(const FilesystemState& volume, uint32_t fresh_serial, uint32_t root_cluster,
                                 uint8_t* image) {
    const FatGeometry& geometry = volume.fat;
    if (geometry.has_boot_sector) {
        memcpy(image, geometry.boot_sector, kSectorBytes);
    } else {
        encode_fresh_boot_sector(volume, fresh_serial, image);
    }
    encode_layout(volume, root_cluster, image);
    if (volume.kind != FilesystemKind::Fat32) return;

    // The backup boot sector begins a copy of the sectors from the boot sector on, which holds the
    // information sector too. Both copies of that keep their signatures and all else but the counts. No
    // structure is written over another. The only two that the fields can put in one sector are the
    // information sector and the backup; there the sector keeps what it holds, but for the counts.
    const auto fields = ek::load_le<Fat32Fields>(image + sizeof(FatBootSector));
    const auto reserved_sector = [&](uint32_t sector) {
        return sector != 0 && sector < geometry.reserved_sectors ? image + sector * kSectorBytes : nullptr;
    };
    uint8_t* info = reserved_sector(fields.info_sector);
    uint8_t* backup = fields.backup_boot_sector != fields.info_sector
                          ? reserved_sector(fields.backup_boot_sector)
                          : nullptr;
    uint8_t* backup_info =
        info && backup ? reserved_sector(fields.backup_boot_sector + fields.info_sector) : nullptr;
    if (info && !geometry.has_boot_sector) encode_fresh_info_sector(info);
    for (uint8_t* sector : {info, backup_info}) {
        if (sector && has_info_signatures(sector)) encode_info_counts(sector);
    }
    if (backup) memcpy(backup, image, kSectorBytes);
}
