// What users do to devices, each named by its id. None of these asks or logs anything.
#pragma once

#include "kernel/storage/devices.h"
#include "kernel/storage/partition/geometry.h"

// Only chooses the kind, which must be the one on the device; storage_target_device_by_id mounts.
bool storage_choose_mount_kind(uint32_t id, FilesystemKind kind);
bool storage_unmount_device(uint32_t id);

bool storage_wipe_device(uint32_t id, FilesystemKind kind);
// `made`, when given, receives the id of the new disk.
bool storage_create_ramdisk(uint32_t sector_count, uint32_t* made = nullptr);

// Compacts a volume; without a file system, packs a disk's partitions or moves one partition down.
bool storage_defragment_device(uint32_t id);

// Names an EBPT table or one of its partitions.
bool storage_rename_device(uint32_t id, const DeviceName& name);

bool storage_create_table(uint32_t disk_id, StorageTableKind kind);
// `made`, when given, receives the id of the new partition, or kNoDevice when the device table had no room
// for it.
bool storage_create_partition(uint32_t disk_id, uint32_t start_lba, uint32_t sector_count,
                              uint32_t* made = nullptr);
bool storage_move_partition_by_id(uint32_t id, uint32_t new_start_lba);

// Changes the entry only, never the file system inside.
bool storage_resize_partition(uint32_t id, uint32_t sector_count);
