// FAT on the disk: the boot sector and the two kinds of directory record.
#pragma once

#include "kernel/storage/volume.h"

struct FatBootSector {
    uint8_t jump[3];
    char maker[8];
    uint16_t bytes_per_sector;
    uint8_t sectors_per_cluster;
    uint16_t reserved_sectors;
    uint8_t fat_count;
    uint16_t root_entries;
    uint16_t total_sectors_16;  // 0 when the 32-bit field is used
    uint8_t media;
    uint16_t sectors_per_fat_16;  // likewise
    uint16_t sectors_per_track;
    uint16_t heads;
    uint32_t hidden_sectors;
    uint32_t total_sectors_32;
} __attribute__((packed));

// Follows the boot sector's fields on FAT32.
struct Fat32Fields {
    uint32_t sectors_per_fat;
    uint16_t flags;
    uint16_t version;
    uint32_t root_cluster;
    uint16_t info_sector;
    uint16_t backup_boot_sector;
    uint8_t reserved[12];
};

// Comes last on every kind.
struct FatVolumeId {
    uint8_t drive_number;
    uint8_t reserved;
    uint8_t signature;
    char serial[4];
    char label[11];
    char type[8];
};

struct FatRecord {
    FatShortName name;
    uint8_t attributes;
    uint8_t name_case;  // kFatLowerCaseBase and kFatLowerCaseExtension
    uint8_t created_hundredths;
    uint16_t created_time;
    uint16_t created_date;
    uint16_t accessed_date;
    uint16_t first_cluster_high;
    uint16_t modified_time;
    uint16_t modified_date;
    uint16_t first_cluster_low;
    uint32_t size;
};

static_assert(sizeof(FatBootSector) == 36 && sizeof(Fat32Fields) == 28 && sizeof(FatVolumeId) == 26);
static_assert(sizeof(FatRecord) == 32);

constexpr uint32_t kFatRecordBytes = sizeof(FatRecord);
constexpr uint8_t kFatEndOfDirectory = 0x00;  // in a record's first byte
constexpr uint8_t kFatDeleted = 0xE5;

constexpr uint8_t kFatReadOnly = 0x01;
constexpr uint8_t kFatVolumeLabel = 0x08;
constexpr uint8_t kFatDirectory = 0x10;
constexpr uint8_t kFatArchive = 0x20;
constexpr uint8_t kFatLongName = 0x0F;

// Other systems show the base or the extension of a plain 8.3 name in lower case when these are set.
constexpr uint8_t kFatLowerCaseBase = 0x08;
constexpr uint8_t kFatLowerCaseExtension = 0x10;

// A long name precedes its short record, last piece first, with 13 UTF-16 units scattered over each record.
constexpr size_t kLongNameUnits = 13;
constexpr uint8_t kLongNameUnitOffsets[kLongNameUnits] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
constexpr size_t kLongNameChecksumOffset = 13;
constexpr uint8_t kLongNameLastPiece = 0x40;  // in the first byte, beside the piece's number
constexpr uint8_t kLongNamePieceNumber = 0x1F;
constexpr uint16_t kLongNameFiller = 0xFFFF;

constexpr uint32_t fat_root_sectors(const FatGeometry& geometry) {
    return static_cast<uint32_t>(divide_rounding_up(geometry.root_entries * kFatRecordBytes, kSectorBytes));
}
