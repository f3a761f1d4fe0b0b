// The actions on a single device: choosing its kind, formatting, naming, and making RAM disks.
#include "kernel/storage/device_actions.h"

#include "kernel/storage/mount.h"
#include "kernel/storage/partition/editor.h"

namespace {

// The tables of a large FAT32 volume can outgrow the heap. That must show before anything is erased.
bool memory_holds_empty_image(const FilesystemState& volume) {
    const uint64_t bytes = volume.cluster_sector(kFirstCluster + 1) * kSectorBytes;
    ByteBuffer image;
    return try_allocate(image, bytes);
}

}  // namespace

bool storage_choose_mount_kind(uint32_t id, FilesystemKind kind) {
    StorageDevice* device = storage_scan_for_device(id);
    if (!device || device->is_left_alone()) return false;
    device->detected_kind =
        storage_classify_detected_type(*device, storage_detect_volume_filesystem(device->extent));
    if (kind == FilesystemKind::None || kind != device->detected_kind) return false;
    device->mount_kind = kind;
    return true;
}

bool storage_unmount_device(uint32_t id) {
    StorageDevice* device = storage_scan_for_device(id);
    if (!device || !device->has_mount_kind()) return false;
    if (id == gCurrentDeviceId) fs_release_files();
    device->mount_kind = FilesystemKind::None;
    return true;
}

bool storage_wipe_device(uint32_t id, FilesystemKind kind) {
    StorageDevice* device = storage_scan_for_device(id);
    FilesystemState volume;
    if (!device || device->is_left_alone() || (device->volume_flags & kVolumeReadOnly) ||
        (kind != FilesystemKind::Ekfs32 && !is_fat(kind)) || !volume_format(volume, device->extent, kind)) {
        return false;
    }
    volume.volume_flags = device->volume_flags;

    const DriveExtent extent = device->extent;
    const bool whole_disk = device->is_whole_disk();
    if (whole_disk && !memory_holds_empty_image(volume)) return false;

    WriteOutcome outcome = WriteOutcome::Torn;
    if (!whole_disk || storage_erase_table_headers(extent.drive, extent.sector_count)) {
        outcome = volume_flush(volume);
    }
    if (outcome == WriteOutcome::Refused && !whole_disk) return false;
    storage_invalidate_range(extent);
    if (outcome != WriteOutcome::Done) return false;

    device->detected_kind = kind;
    device->mount_kind = kind;
    if (!gFilesystem.mounted) storage_install_volume(ek::move(volume), device);
    if (whole_disk) return storage_scan_devices();
    gStorageScanValid = true;  // no partition has come or gone, so the ids stay as the user knows them
    return true;
}

bool storage_create_ramdisk(uint32_t sector_count, uint32_t* made) {
    uint8_t drive;
    if (!storage_allocate_ramdisk(sector_count, &drive)) return false;
    storage_scan_devices();
    if (const StorageDevice* disk = storage_find_whole_disk_device(drive)) {
        if (made) *made = disk->id;
        return true;
    }

    // The device table is full, and a disk without an id would be of no use to anyone.
    *storage_find_ramdisk_by_drive(drive) = StorageRamDisk();
    return false;
}

bool storage_rename_device(uint32_t id, const DeviceName& name) {
    const StorageDevice* device = storage_scan_for_device(id);
    if (!device || device->table_kind != StorageTableKind::Ebpt) return false;
    const uint8_t drive = device->extent.drive;
    const StorageDevice* disk = storage_find_whole_disk_device(drive);
    if (!storage_write_ebpt_name(drive, disk->extent.sector_count, device->partition_index, name))
        return false;
    storage_invalidate_range({drive, kEbptLba, 1});
    return storage_scan_devices();
}
