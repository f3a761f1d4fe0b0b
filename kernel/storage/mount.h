// Changing the mounted volume. These functions keep gFilesystem, gCurrentDeviceId and the mount kinds in
// step: a volume is read completely before it replaces the mounted one, so a failure changes nothing.
#pragma once

#include "kernel/storage/devices.h"
#include "kernel/storage/filesystem.h"

// Start-up: mounts the EKFS volume that the runtime state names with all contents read, scans the devices
// and makes the volume's record the current one.
bool storage_mount_boot_volume();

// Makes an open volume the mounted one, and `device` (null when it has no record) current.
void storage_install_volume(FilesystemState volume, StorageDevice* device);

bool storage_is_mounted_volume(const StorageDevice& device);

// By the record's own flag, or, for the current device, by what its mount found: a volume can be held
// read-only for its names or for damage.
bool storage_device_is_read_only(const StorageDevice& device);

// On success the device is current and has this mount kind.
bool fs_load_device(StorageDevice& device, FilesystemKind kind);
void fs_release_files();

// Mounts a device with its mount kind and makes it current.
bool storage_target_device_by_id(uint32_t id);

// These sectors have changed under whatever lies on them: drops those mount kinds, unmounts, and marks the
// device table as out of date.
void storage_invalidate_range(const DriveExtent& range);

// After partitions have moved: hands mount kinds and the mount on by table slot instead of by position.
void storage_restore_device_states(const DeviceList& old_devices, uint32_t old_current_id);

// Switches to other devices for a moment. The mounted volume is set aside meanwhile and is back, at the
// latest, when the visit is destroyed. The device table must not be scanned during a visit.
class DeviceVisit {
public:
    // Whether coming back counts as a new mount for the rest of the kernel, which then reloads the font.
    enum class Return { AsNewMount, Unnoticed };

    explicit DeviceVisit(Return manner = Return::AsNewMount) : manner_(manner) {}
    ~DeviceVisit() { come_back(); }
    DeviceVisit(const DeviceVisit&) = delete;
    DeviceVisit& operator=(const DeviceVisit&) = delete;

    // The device's volume is gFilesystem afterwards. Without a kind, the device's mount kind is used.
    [[nodiscard]] bool switch_to(uint32_t id);
    [[nodiscard]] bool switch_to(const StorageDevice& device, FilesystemKind kind);

    // False when the previous volume could not be mounted again; nothing is mounted then.
    bool come_back();

private:
    Return manner_;
    bool away_ = false;
    bool home_overlapped_ = false;
    uint32_t home_id_ = kNoDevice;
    FilesystemState home_;
};

// Reads a file of the boot volume while another volume, or none, is mounted. False when the boot volume is
// the mounted one. The mounted volume and the font stay as they are.
bool storage_read_boot_fallback_file(const char* path, ByteBuffer& content);
