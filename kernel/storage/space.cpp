// Free space, capacity and expansion.
#include "kernel/storage/space.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/platform/platform.h"
#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/format.h"
#include "kernel/storage/mount.h"

namespace {

// How many clusters an EKFS32 layout of this many sectors would hold. The table is sized for the clusters
// in use rather than for the result, so the figure can be a few clusters too high.
uint64_t estimate_capacity(const FilesystemState& volume, uint32_t total_sectors, uint64_t used_clusters) {
    // Directory slots are packed into whole sectors, so a part-filled last sector counts in full.
    const uint64_t directory_sectors = divide_rounding_up(volume.files.size() * kEkfsSlotBytes, kSectorBytes);
    // The first pass sizes the table for the clusters in use, the second for the count that this
    // gave. Say 8000 sectors are left at 8 per cluster: 1000 clusters fit. If the larger table
    // then takes 7 sectors more, 7993 are left and 999 fit, which is not above 1000, so 1000 is
    // returned.
    for (uint64_t clusters = used_clusters;;) {
        const uint64_t overhead =
            kEkfsFatStart + allocation_table_sectors(FilesystemKind::Ekfs32, clusters) + directory_sectors;
        // Checked before the subtraction below, which is unsigned and would wrap.
        if (overhead >= total_sectors) return 0;
        const uint64_t fitting = (total_sectors - overhead) / volume.sectors_per_cluster;
        if (fitting <= clusters) return clusters;
        clusters = fitting;
    }
}

bool measure_mounted_volume(uint64_t& free_bytes, uint64_t& total_bytes) {
    FilesystemState& volume = gFilesystem;
    const uint64_t cluster_bytes = volume.cluster_bytes();
    if (is_ekfs(volume.kind)) {
        const uint32_t available = storage_refresh_mounted_filesystem_available_sectors();
        const uint64_t used = fs_used_cluster_count(volume.files, volume.cluster_bytes());
        // Free space is measured within the sectors that the volume claims now, but the total
        // within all that it may use. Until the volume is expanded, total minus free is therefore
        // more than the files take.
        free_bytes = fs_free_bytes();
        total_bytes = estimate_capacity(volume, available, used) * cluster_bytes;
        return true;
    }

    // The links counted below come from the cached table, so a failed load returns before either
    // result is set.
    if (!load_fat_cache(volume)) return false;
    uint64_t free_clusters = 0;
    // Cluster numbers start at 2, so a volume of 100 clusters is walked from 2 to 101.
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        free_clusters += cluster_link(volume, cluster) == kFreeCluster;
    }
    free_bytes = free_clusters * cluster_bytes;
    total_bytes = volume.cluster_count * cluster_bytes;
    return true;
}

// A damaged record may reach into another partition, so it tells nothing of the room there is.
bool holds_mounted_volume(const StorageDevice* device) {
    // Null is accepted, so a failed lookup by id can be passed straight in.
    return device && !device->is_left_alone() && storage_is_mounted_volume(*device) &&
           device->extent.sector_count >= gFilesystem.total_sectors;
}

bool is_ekfs32(FilesystemKind kind) {
    return kind == FilesystemKind::Ekfs32 || kind == FilesystemKind::Ekfs32Legacy;
}

// The length of whatever the mounted volume lies in; 0 when nothing tells.
uint32_t sectors_around_mounted_volume() {
    // The lookup and the loop below both read the device table, so the scan has to come first.
    storage_ensure_scanned();
    const StorageDevice* current = storage_find_device_by_id(gCurrentDeviceId);
    if (holds_mounted_volume(current)) return current->extent.sector_count;
    for (const StorageDevice& device : gStorageDevices) {
        if (holds_mounted_volume(&device)) return device.extent.sector_count;
    }
    const bool is_legacy_boot_volume = gRuntimeState && gFilesystem.drive == storage_boot_drive() &&
                                       gFilesystem.start_lba == kLegacyVolumeLba &&
                                       is_ekfs32(gFilesystem.kind);
    return is_legacy_boot_volume ? boot_filesystem_available_sectors() : 0;
}

// Returns what went wrong, or null.
const char* expand_mounted_volume() {
    FilesystemState& volume = gFilesystem;
    if (!gRuntimeState || !volume.mounted || !is_ekfs32(volume.kind)) return "EKFS not ready";
    if (volume.is_read_only()) return "EKFS volume is read-only";

    const uint32_t available = storage_refresh_mounted_filesystem_available_sectors();
    const uint32_t old_total = volume.total_sectors;
    if (available == 0) return "disk capacity unavailable";
    // A volume with nothing to gain counts as success, and nothing is written.
    if (available <= old_total) {
        console_logf("%s already spans available volume", storage_fs_name(volume.kind));
        return nullptr;
    }

    // The flush works on the mounted state, so the new size is set there first and taken back if
    // the flush fails.
    volume.total_sectors = available;
    if (!fs_flush()) {
        volume.total_sectors = old_total;
        return "EKFS expansion failed";
    }
    // Opened into a state of its own, so the mounted one is replaced only after the larger volume
    // has been read back. By then the disk already has the new size, so a failure here does not
    // restore the old total.
    FilesystemState expanded;
    if (!volume_open(expanded, volume.extent(), volume.kind, volume.volume_flags)) {
        fs_release_files();
        return "expanded EKFS reload failed";
    }
    storage_install_volume(ek::move(expanded), storage_find_device_by_id(gCurrentDeviceId));
    console_logf("%s expanded to %u sectors", storage_fs_name(volume.kind), volume.total_sectors);
    return nullptr;
}

}  // namespace

uint64_t fs_free_bytes() {
    return volume_free_bytes(gFilesystem);
}

uint64_t volume_free_bytes(const FilesystemState& volume) {
    if (!volume.mounted) return 0;
    const uint64_t used = fs_used_cluster_count(volume.files, volume.cluster_bytes());
    const uint64_t capacity = estimate_capacity(volume, volume.total_sectors, used);
    // The estimate is 0 when the overhead alone fills the volume, so the comparison keeps the
    // subtraction from wrapping. With 1000 clusters, 300 of them used, and 4096 bytes in each, 700
    // * 4096 = 2867200 bytes are free.
    return capacity > used ? (capacity - used) * volume.cluster_bytes() : 0;
}

uint32_t storage_refresh_mounted_filesystem_available_sectors() {
    if (!gFilesystem.mounted) return 0;
    // The figure never shrinks here: a lookup that finds no device gives 0 and leaves the earlier
    // value standing.
    gFilesystem.available_sectors = ek::max(gFilesystem.available_sectors, sectors_around_mounted_volume());
    return gFilesystem.available_sectors;
}

bool storage_query_mounted_device_space_by_id(uint32_t id, uint64_t* free_bytes, uint64_t* total_bytes) {
    DeviceVisit visit;
    // The order matters: null outputs are turned away before any switch, and the measurement reads
    // the mounted volume, so it must come between the switch and the return. If only the return
    // fails, the result is false although both outputs are set.
    return free_bytes && total_bytes && visit.switch_to(id) &&
           measure_mounted_volume(*free_bytes, *total_bytes) && visit.come_back();
}

uint32_t ek_kernel_expand_disk() {
    const char* error = expand_mounted_volume();
    if (error) console_logf("ERROR: %s", error);
    return error ? 0 : 1;
}
