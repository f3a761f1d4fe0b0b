// The device table: every disk, partition and RAM disk, under the ids that users type.
//
// A scan rebuilds the table, so ids and record pointers last only until the next one. Mount kinds and the
// current device follow each record whose drive, start and length stay the same.
#pragma once

#include "kernel/storage/drive.h"
#include "kernel/storage/kinds.h"

constexpr uint32_t kMaxStorageDevices = 256;
constexpr uint32_t kNoDevice = 0xFFFFFFFF;
constexpr size_t kDeviceNameLength = 12;

constexpr int32_t kWholeDiskIndex = 0;
constexpr int32_t kLegacyVolumeIndex = -1;
constexpr uint32_t kLegacyVolumeLba = 65;

using DeviceName = char[kDeviceNameLength + 1];
using DeviceDisplayName = char[64];

struct StorageDevice {
    uint32_t id = 0;  // position in the table plus one
    DriveExtent extent;
    uint32_t volume_flags = 0;
    int32_t partition_index = kWholeDiskIndex;  // from 1: the slot in the partition table
    bool boot = false;                          // the boot disk, and the boot volume on it
    DeviceName name = {};
    StorageTableKind table_kind = StorageTableKind::Raw;
    FilesystemKind detected_kind = FilesystemKind::None;
    FilesystemKind mount_kind = FilesystemKind::None;  // None until one is chosen
    bool damaged = false;  // a partition whose sectors may be another's: listed, but never mounted or changed
    bool extended = false;  // an MBR's extended partition: left alone too, its sectors are its logical ones'

    bool is_whole_disk() const { return partition_index == kWholeDiskIndex; }
    bool is_partition() const { return partition_index > kWholeDiskIndex; }
    bool is_legacy_volume() const { return partition_index < kWholeDiskIndex; }
    bool is_left_alone() const { return damaged || extended; }
    bool has_mount_kind() const { return mount_kind != FilesystemKind::None; }
    FilesystemKind effective_kind() const { return has_mount_kind() ? mount_kind : detected_kind; }
};

using DeviceList = ek::vector<StorageDevice>;

extern DeviceList gStorageDevices;
extern bool gStorageScanValid;     // cleared by whatever changes a partition table or a RAM disk
extern uint32_t gCurrentDeviceId;  // the device of the mounted volume, or kNoDevice

// Both are false when there is no device at all.
bool storage_scan_devices();
bool storage_ensure_scanned();

StorageDevice* storage_find_device_by_id(uint32_t id);
StorageDevice* storage_find_whole_disk_device(uint8_t drive);

// Looks the id up in a table that is up to date, scanning first if need be.
StorageDevice* storage_scan_for_device(uint32_t id);

// The name with control bytes written as \xNN, or `fallback` (which may be null) for an empty name.
void storage_format_device_name(const char* name, const char* fallback, DeviceDisplayName& out);

// Tells the volume of an EK16 disk from an ordinary EKFS32 volume.
FilesystemKind storage_classify_detected_type(const StorageDevice& device, FilesystemKind kind);

uint8_t storage_boot_drive();

// The sectors of the boot disk from sector 65 on.
uint32_t boot_filesystem_available_sectors();
