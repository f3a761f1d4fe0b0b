// FAT12, FAT16 and FAT32 volumes. Any change rewrites the whole volume.
#pragma once

#include "kernel/storage/volume.h"

// Fills in kind and geometry of a volume whose available sectors are set (0 for no limit).
[[nodiscard]] bool fat_detect_type_from_boot_sector(const Sector& sector, FilesystemState& volume);

// Whether the table has room for twice the clusters that the boot sector gives, as it has, give or take a
// sector, when their size is read twice what it is or more.
bool fat_table_has_room_for_twice_the_clusters(const FilesystemState& volume);

// Whether every copy of the table begins where the boot sector puts it. Reads a sector of each copy.
[[nodiscard]] bool fat_tables_are_in_place(const FilesystemState& volume, const Sector& boot_sector);

// Fills in the geometry for a volume's kind and total sectors, with the smallest clusters that fit.
[[nodiscard]] bool fat_choose_geometry(FilesystemState& volume);

// Brings the volume's reserved sectors in memory up to its layout, with the root at `root_cluster` on FAT32.
// They hold what the disk holds, or zeros for a new volume, whose boot sector gets this serial.
void fat_encode_reserved_sectors(const FilesystemState& volume, uint32_t fresh_serial, uint32_t root_cluster,
                                 uint8_t* image);

// Other systems refuse a long name with a control character or one of " * / : < > ? \ |, and so does the
// mount, which holds such a volume read-only.
bool fat_forbids_in_long_name(uint16_t unit);
// Whether each folder and file of a normalized path can have its name on FAT.
bool fat_can_name(const char* path);

// Reads the whole directory tree. A volume with a name that we could not store back unchanged is opened
// read-only.
[[nodiscard]] bool fat_open_volume(FilesystemState& volume, const DriveExtent& extent, FilesystemKind kind,
                                   uint32_t volume_flags);

// The clusters of a chain, each counted once: up to where it ends or comes back to one of its own. No
// clusters when a link leaves the volume.
struct FatChainLength {
    uint32_t clusters = 0;
    bool loops = false;

    // What the census walks: a chain that loops takes the link back as well, which the census finds.
    uint32_t links_to_check() const { return clusters + (loops ? 1 : 0); }
};
FatChainLength fat_chain_length(const FilesystemState& volume, uint32_t first_cluster);

// Needs every file's content in memory.
WriteOutcome fat_rewrite(FilesystemState& volume);
