// Rebuilds the device table from the drives and their partition tables.
#include "kernel/core/platform/platform.h"
#include "kernel/storage/mount.h"
#include "kernel/storage/partition/table.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/runtime_state.h"

namespace {

// Probes the drives one by one and adds a drive with sectors as a whole disk, followed by its
// partitions or its single volume at sector 65. Ids come from the order of adding: the boot drive,
// the other disk drives, then the RAM disks. The previous list is set aside meanwhile, and
// afterwards mount kinds and the current device are carried over from it by comparing extents. If
// no current device carries over, the mounted volume in gFilesystem decides it.
void storage_set_default_device_name(StorageDevice& device) {
    DeviceName& name = device.name;
    if (device.is_partition()) {
        snprintf(name, sizeof name, "Partition %d", device.partition_index);
    } else if (device.is_legacy_volume()) {
        snprintf(name, sizeof name, "%s", device.boot ? "BOOT VOLUME" : "LEGACY VOL");
    } else if (device.table_kind != StorageTableKind::Raw) {
        snprintf(name, sizeof name, "%s DEVICE", storage_partition_table_name(device.table_kind));
    } else if (is_ram_drive(device.extent.drive)) {
        snprintf(name, sizeof name, "RAM DISK");
    } else {
        snprintf(name, sizeof name, "%s", device.boot ? "BOOT DEVICE" : "WHOLE DISK");
    }
}

// A full table drops the device.
void storage_add_device(StorageDevice device) {
    if (gStorageDevices.size() == kMaxStorageDevices) return;
    // Taken before the push, so the first device gets 1 and storage_find_device_by_id can use id -
    // 1 as the index.
    device.id = static_cast<uint32_t>(gStorageDevices.size() + 1);
    if (device.name[0] == '\0') storage_set_default_device_name(device);
    static_cast<void>(gStorageDevices.try_push_back(device));
}

// Where the system started from; a start of 0 when nobody knows.
DriveExtent find_boot_volume(uint8_t drive) {
    // This start is returned for whichever drive is asked about, so it means something only for
    // the boot drive. Both callers check for that themselves.
    if (gRuntimeState && gRuntimeState->boot_volume_start != 0) {
        return {drive, gRuntimeState->boot_volume_start, gRuntimeState->boot_volume_sectors};
    }
    if (gFilesystem.mounted && gFilesystem.drive == drive) {
        return {drive, gFilesystem.start_lba, gFilesystem.total_sectors};
    }
    return {drive, 0, 0};
}

void add_partitions(const StoragePartitionTable& table, bool is_boot_drive) {
    const DriveExtent boot_volume = find_boot_volume(table.drive);
    bool seeking_boot_volume = is_boot_drive;
    for (const PartitionEntry& entry : table.partitions) {
        if (!entry.listed || gStorageDevices.size() == kMaxStorageDevices) continue;
        StorageDevice device = {.extent = table.extent_of(entry),
                                .volume_flags = entry.volume_flags,
                                .partition_index = entry.index,
                                .table_kind = table.kind,
                                .damaged = entry.damaged,
                                .extended = entry.extended};
        memcpy(device.name, entry.name, sizeof device.name);
        if (device.is_left_alone()) {
            // Whatever its first sector holds may belong to a neighbour or to a table, ours or the logical
            // partitions'.
            storage_add_device(device);
            continue;
        }
        device.detected_kind = storage_detect_volume_filesystem(device.extent);

        // The partition may be longer than the volume in it but not shorter: a boot volume of 4000
        // sectors matches a partition of 4096 at the same start, not one of 3000. The first match
        // ends the search.
        if (seeking_boot_volume && device.extent.start_lba == boot_volume.start_lba &&
            device.extent.sector_count >= boot_volume.sector_count) {
            seeking_boot_volume = false;
            device.boot = true;
            device.mount_kind = storage_is_mounted_volume(device) ? gFilesystem.kind : device.detected_kind;
        }
        storage_add_device(device);
    }
}

// A disk of 65 sectors or fewer gives a count of 0 instead of wrapping round; one of 2880 gives
// 2815.
DriveExtent legacy_volume_extent(const DriveExtent& disk) {
    const uint32_t sectors = disk.sector_count > kLegacyVolumeLba ? disk.sector_count - kLegacyVolumeLba : 0;
    return {disk.drive, kLegacyVolumeLba, sectors};
}

// Needs the disk's table kind and detected kind filled in already. The disk counts only if it has
// no partition table, nothing was detected at its start, and EKFS32 is found at sector 65.
bool is_ek16_disk(const StorageDevice& disk) {
    const DriveExtent volume = legacy_volume_extent(disk.extent);
    return disk.table_kind == StorageTableKind::Raw && disk.detected_kind == FilesystemKind::None &&
           volume.sector_count != 0 && storage_detect_volume_filesystem(volume) == FilesystemKind::Ekfs32;
}

void add_legacy_volume(const StorageDevice& disk) {
    const uint32_t boot_start = find_boot_volume(disk.extent.drive).start_lba;
    const bool boot = disk.boot && (boot_start == 0 || boot_start == kLegacyVolumeLba);
    storage_add_device({.extent = legacy_volume_extent(disk.extent),
                        .volume_flags = kVolumeReadOnly,
                        .partition_index = kLegacyVolumeIndex,
                        .boot = boot,
                        .table_kind = StorageTableKind::Ek16,
                        .detected_kind = FilesystemKind::Ekfs32Legacy,
                        .mount_kind = boot ? FilesystemKind::Ekfs32Legacy : FilesystemKind::None});
}

// 0 for a drive that is not there.
uint32_t drive_sectors(uint8_t drive) {
    uint32_t sectors = 0;
    if (query_drive_capacity(drive, &sectors)) return sectors;
    // When the capacity query fails for the boot drive, the block count in the runtime state
    // stands in, so that disk can still be listed.
    return drive == storage_boot_drive() && gRuntimeState ? gRuntimeState->boot_disk_blocks : 0;
}

void storage_add_scanned_drive(uint8_t drive) {
    StorageDevice disk = {.extent = {drive, 0, drive_sectors(drive)}, .boot = drive == storage_boot_drive()};
    if (disk.extent.sector_count == 0) return;
    disk.detected_kind = storage_detect_volume_filesystem(disk.extent);

    StoragePartitionTable table;
    if (storage_read_partition_table(drive, disk.extent.sector_count, table)) {
        disk.table_kind = table.kind;
        memcpy(disk.name, table.name, sizeof disk.name);
    }
    if (is_ek16_disk(disk)) disk.table_kind = StorageTableKind::Ek16;

    // The record is copied here, so its table kind must be settled by now. Going in first gives
    // the disk a lower id than its partitions.
    storage_add_device(disk);
    if (disk.table_kind == StorageTableKind::Ek16) {
        add_legacy_volume(disk);
    } else if (disk.table_kind != StorageTableKind::Raw) {
        add_partitions(table, disk.boot);
    }
}

void add_disks() {
    const uint8_t boot_drive = storage_boot_drive();
    storage_add_scanned_drive(boot_drive);

    // Under EFI the other disks are left alone while a volume is mounted, unless it lies on one of them.
    const bool only_disks_in_use =
        ek_platform_x64_apps_supported() && gRuntimeState && gFilesystem.mounted && !gStorageDevices.empty();
    // The boot drive was scanned above, and a second scan would list it twice. If it yielded no
    // device, the list is empty and all the other drives are tried.
    for (uint8_t drive = kFirstDiskDrive; drive <= kLastDiskDrive; ++drive) {
        if (drive != boot_drive && (!only_disks_in_use || drive == gFilesystem.drive)) {
            storage_add_scanned_drive(drive);
        }
    }
}

void storage_add_scanned_ramdisks() {
    for (uint8_t drive = kFirstRamDrive; is_ram_drive(drive); ++drive) {
        if (storage_find_ramdisk_by_drive(drive)) storage_add_scanned_drive(drive);
    }
}

void storage_preserve_previous_device_states(const DeviceList& old_devices) {
    // Ids can change between scans, so the current device is found again by its extent: if a new
    // partition ahead of it moves it from 3 to 4, the current id becomes 4. Without a match it
    // stays kNoDevice.
    const uint32_t old_current_id = gCurrentDeviceId;
    gCurrentDeviceId = kNoDevice;
    for (StorageDevice& device : gStorageDevices) {
        for (const StorageDevice& old : old_devices) {
            if (old.extent != device.extent || device.is_left_alone()) continue;
            // An old None is copied too, and then replaces the kind that add_partitions gave a
            // boot volume.
            device.mount_kind = old.mount_kind;
            if (old.id == old_current_id) gCurrentDeviceId = device.id;
            break;
        }
    }
}

void make_mounted_volume_current() {
    for (StorageDevice& device : gStorageDevices) {
        if (!storage_is_mounted_volume(device) || device.is_left_alone()) continue;
        if (!device.has_mount_kind()) device.mount_kind = gFilesystem.kind;
        gCurrentDeviceId = device.id;
        return;
    }
}

}  // namespace

uint8_t storage_boot_drive() {
    return gRuntimeState ? static_cast<uint8_t>(gRuntimeState->boot_drive) : kFirstDiskDrive;
}

uint32_t boot_filesystem_available_sectors() {
    const uint8_t drive = storage_boot_drive();
    return legacy_volume_extent({drive, 0, drive_sectors(drive)}).sector_count;
}

bool storage_scan_devices() {
    const DeviceList old_devices = ek::move(gStorageDevices);
    // Ids come from the size of this list and add_disks tests whether it is empty, so it must not
    // keep moved-from contents.
    gStorageDevices.clear();
    add_disks();
    storage_add_scanned_ramdisks();
    storage_preserve_previous_device_states(old_devices);
    if (gCurrentDeviceId == kNoDevice) make_mounted_volume_current();
    // Set even when nothing was found, so storage_ensure_scanned does not probe the drives again
    // until something clears the flag.
    gStorageScanValid = true;
    return !gStorageDevices.empty();
}

bool storage_ensure_scanned() {
    return gStorageScanValid ? !gStorageDevices.empty() : storage_scan_devices();
}
