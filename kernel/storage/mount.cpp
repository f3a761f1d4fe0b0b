// Mounting, unmounting and visiting volumes.
#include "kernel/storage/mount.h"

#include "kernel/core/platform/platform.h"
#include "kernel/storage/damage_report.h"
#include "kernel/storage/ekfs/ekfs.h"
#include "kernel/storage/hooks.h"
#include "runtime/base/runtime_state.h"

namespace {

// Every mount of a device comes through here.
bool open_device(FilesystemState& volume, const StorageDevice& device, FilesystemKind kind) {
    return !device.is_left_alone() && volume_open(volume, device.extent, kind, device.volume_flags);
}

bool is_same_slot(const StorageDevice& a, const StorageDevice& b) {
    return a.extent.drive == b.extent.drive && a.partition_index == b.partition_index &&
           a.table_kind == b.table_kind;
}

// The boot volume's own record if there is one, else the boot disk's.
const StorageDevice* find_boot_fallback_device() {
    const StorageDevice* found = nullptr;
    for (const StorageDevice& device : gStorageDevices) {
        if (!device.boot || device.effective_kind() == FilesystemKind::None) continue;
        if (!device.is_whole_disk()) return &device;
        if (!found) found = &device;
    }
    return found;
}

// A damaged file stays unread, so that it does not keep the system from starting.
bool load_every_sound_file(FilesystemState& volume) {
    for (FileEntry& entry : volume.files) {
        if (!entry.damaged && !fs_ensure_file_data_loaded(volume, entry)) return false;
    }
    return true;
}

}  // namespace

bool storage_is_mounted_volume(const StorageDevice& device) {
    return gFilesystem.mounted && gFilesystem.drive == device.extent.drive &&
           gFilesystem.start_lba == device.extent.start_lba;
}

bool storage_device_is_read_only(const StorageDevice& device) {
    if (device.volume_flags & kVolumeReadOnly) return true;
    return device.id == gCurrentDeviceId && gFilesystem.mounted && gFilesystem.is_read_only();
}

bool storage_mount_boot_volume() {
    DriveExtent extent = {storage_boot_drive(), 0, 0};
    uint32_t flags = 0;
    if (gRuntimeState) {
        extent.start_lba = gRuntimeState->boot_volume_start;
        extent.sector_count = gRuntimeState->boot_volume_sectors;
        flags = gRuntimeState->boot_volume_flags;
    }
    if (extent.start_lba == 0) extent.start_lba = kLegacyVolumeLba;
    if (extent.sector_count == 0) extent.sector_count = boot_filesystem_available_sectors();

    FilesystemState volume;
    if (!fs_load_ekfs_volume(volume, extent, flags) || !load_every_sound_file(volume)) return false;
    storage_install_volume(ek::move(volume), nullptr);

    storage_scan_devices();
    const StorageDevice* device = storage_find_device_by_id(gCurrentDeviceId);
    if (device && device->is_legacy_volume()) gFilesystem.volume_flags |= kVolumeReadOnly;
    storage_report_damage(gFilesystem, gCurrentDeviceId);
    return true;
}

void storage_install_volume(FilesystemState volume, StorageDevice* device) {
    gFilesystem = ek::move(volume);
    gCurrentDeviceId = device ? device->id : kNoDevice;
    if (device) device->mount_kind = gFilesystem.kind;
    if (device) storage_report_damage(gFilesystem, device->id);
    storage_volume_mounted();
}

bool fs_load_device(StorageDevice& device, FilesystemKind kind) {
    FilesystemState volume;
    if (!open_device(volume, device, kind)) {
        // What is held in memory no longer describes a volume that will not open.
        if (device.id == gCurrentDeviceId) fs_release_files();
        return false;
    }
    storage_install_volume(ek::move(volume), &device);
    return true;
}

void fs_release_files() {
    gFilesystem = FilesystemState();
    gCurrentDeviceId = kNoDevice;
}

bool storage_target_device_by_id(uint32_t id) {
    StorageDevice* device = storage_scan_for_device(id);
    return device && device->has_mount_kind() && fs_load_device(*device, device->mount_kind);
}

void storage_invalidate_range(const DriveExtent& range) {
    for (StorageDevice& device : gStorageDevices) {
        if (!device.extent.overlaps(range)) continue;
        device.mount_kind = FilesystemKind::None;
        if (device.id == gCurrentDeviceId) fs_release_files();
    }
    if (gFilesystem.mounted && gFilesystem.extent().overlaps(range)) fs_release_files();
    gStorageScanValid = false;
}

void storage_restore_device_states(const DeviceList& old_devices, uint32_t old_current_id) {
    for (StorageDevice& device : gStorageDevices) {
        for (const StorageDevice& old : old_devices) {
            if (!is_same_slot(old, device) || !old.has_mount_kind()) continue;
            if (old.mount_kind == device.detected_kind) device.mount_kind = old.mount_kind;
            if (old.id == old_current_id && !gFilesystem.mounted) fs_load_device(device, old.mount_kind);
        }
    }
}

bool DeviceVisit::switch_to(uint32_t id) {
    const StorageDevice* device = away_ ? storage_find_device_by_id(id) : storage_scan_for_device(id);
    return device && device->has_mount_kind() && switch_to(*device, device->mount_kind);
}

bool DeviceVisit::switch_to(const StorageDevice& device, FilesystemKind kind) {
    if (device.id == gCurrentDeviceId) return true;
    if (away_ && device.id == home_id_) return come_back();

    FilesystemState volume;
    if (!open_device(volume, device, kind)) return false;
    if (!away_) {
        away_ = true;
        home_overlapped_ = false;
        home_id_ = gCurrentDeviceId;
        home_ = ek::move(gFilesystem);
    }
    home_overlapped_ |= home_.mounted && home_.extent().overlaps(device.extent);
    gFilesystem = ek::move(volume);
    gCurrentDeviceId = device.id;
    return true;
}

bool DeviceVisit::come_back() {
    if (!away_) return true;
    away_ = false;
    gFilesystem = ek::move(home_);
    gCurrentDeviceId = home_id_;

    // A disk and its partitions overlap, and then a write during the visit has changed this volume too.
    if (home_overlapped_) {
        StorageDevice* home = storage_find_device_by_id(home_id_);
        fs_release_files();
        return home && fs_load_device(*home, home->mount_kind);
    }
    if (manner_ == Return::AsNewMount) storage_volume_mounted();
    return true;
}

bool storage_read_boot_fallback_file(const char* path, ByteBuffer& content) {
    const StorageDevice* device = storage_ensure_scanned() ? find_boot_fallback_device() : nullptr;
    if (!device || device->id == gCurrentDeviceId) return false;

    DeviceVisit visit(DeviceVisit::Return::Unnoticed);
    if (!visit.switch_to(*device, device->effective_kind())) return false;
    const size_t index = fs_find_file(path);
    if (index == kNoFile || !fs_ensure_file_data_loaded(gFilesystem, gFilesystem.files[index])) return false;
    content = ek::move(gFilesystem.files[index].data);
    return true;
}
