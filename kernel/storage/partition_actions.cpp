// The actions that change a disk's layout.
//
// Each checks all it can before its first write. From that write on, whatever lay on the sectors concerned
// is invalidated, whether or not the action goes on to succeed.
#include "kernel/storage/device_actions.h"
#include "kernel/storage/mount.h"
#include "kernel/storage/partition/editor.h"
#include "runtime/ek/algorithm.h"

namespace {

// Creates tables and partitions, and moves, resizes and packs partitions. The public actions look
// their device up by id, make their checks, and change entries through a PartitionEditor, whose
// changes reach the disk in commit_table. A move copies the data first and rewrites the table
// last, so a failed copy leaves the entry pointing at the old place. Packing a disk and closing a
// gap run their moves through a Rearrangement, whose destructor rescans and restores the device
// states.
constexpr uint32_t kMoveChunkSectors = 56;

bool open_editor(PartitionEditor& editor, uint8_t drive) {
    const StorageDevice* disk = storage_find_whole_disk_device(drive);
    return disk && editor.open(drive, disk->extent.sector_count);
}

// Also makes sure that the table on the disk still has the partition where the record says.
bool open_editor_on_partition(PartitionEditor& editor, const StorageDevice& device) {
    if (!open_editor(editor, device.extent.drive)) return false;
    const PartitionEntry* entry = editor.table().find(device.partition_index);
    // The slot number alone is not enough: the slot may hold another range by now, so start and
    // length must match as well.
    return entry && editor.table().extent_of(*entry) == device.extent;
}

void storage_invalidate_partition_table_writes(const StoragePartitionTable& table) {
    if (table.kind == StorageTableKind::Gpt) {
        storage_invalidate_range({table.drive, kGptHeaderLba, 1});
        storage_invalidate_range({table.drive, table.entries_lba, table.entry_array_sectors});
        // The extra sector is the backup header, right behind its array. With 32 array sectors
        // from 967, this covers 967 to 999.
        storage_invalidate_range({table.drive, table.backup_entries_lba, table.entry_array_sectors + 1});
    } else {
        storage_invalidate_range({table.drive, 0, 1});
    }
}

bool commit_table(PartitionEditor& editor) {
    // Invalidation comes first because commit() can fail after some of its writes have reached the
    // disk.
    storage_invalidate_partition_table_writes(editor.table());
    return editor.commit();
}

bool storage_update_partition_geometry(PartitionEditor& editor, int32_t index, uint32_t start_lba,
                                       uint32_t sector_count) {
    editor.place(index, start_lba, sector_count);
    return commit_table(editor);
}

// Moving up into its own range, the copy starts at the end, so that no sector is overwritten unread.
bool move_sectors(const DriveExtent& from, uint32_t to_lba) {
    ByteBuffer chunk;
    if (!try_allocate(chunk, kMoveChunkSectors * kSectorBytes)) return false;
    const DriveExtent to = {from.drive, to_lba, from.sector_count};
    const bool backwards = to_lba > from.start_lba && to.overlaps(from);

    for (uint32_t done = 0, count; done < from.sector_count; done += count) {
        count = ek::min(kMoveChunkSectors, from.sector_count - done);
        // Moving 100 sectors from 1000 to 1010 backwards, the first chunk has offset 44: it reads
        // 1044 to 1099 and writes 1054 to 1109. Going forwards, the first write would cover 1010
        // to 1065 and destroy 1056 to 1065 before they were read.
        const uint32_t offset = backwards ? from.sector_count - done - count : done;
        if (!load_drive_bytes(from.drive, from.start_lba + offset, chunk.data(), count * kSectorBytes))
            return false;
        // Waiting for the first read means that a failure there leaves both ranges unwritten and
        // still valid.
        if (done == 0) {
            storage_invalidate_range(from);
            storage_invalidate_range(to);
        }
        if (!write_drive_bytes(to.drive, to_lba + offset, chunk.data(), count * kSectorBytes)) return false;
    }
    return true;
}

// The slot must hold an entry, which both callers check beforehand. Passing `index` as the
// exception lets the new range overlap the old one.
bool move_partition(PartitionEditor& editor, int32_t index, uint32_t new_start_lba) {
    const StoragePartitionTable& table = editor.table();
    const DriveExtent from = table.extent_of(*table.find(index));
    if (from.start_lba < table.first_usable_lba || from.end() - 1 > table.last_usable_lba ||
        !partition_range_is_free(table, new_start_lba, from.sector_count, index) ||
        !move_sectors(from, new_start_lba)) {
        return false;
    }
    return storage_update_partition_geometry(editor, index, new_start_lba, from.sector_count);
}

// Moves partitions, and afterwards gives them their mount kinds and the mount back.
class Rearrangement {
public:
    explicit Rearrangement(uint8_t drive) : drive_(drive) {}

    // Runs after success and failure alike. The scan has to come first, since the saved states are
    // put back onto the list it builds.
    ~Rearrangement() {
        if (gStorageScanValid) return;  // nothing was written
        storage_scan_devices();
        storage_restore_device_states(old_devices_, old_current_id_);
    }

    bool move(int32_t index, uint32_t new_start_lba) {
        // The editor is opened by the first move and kept for later ones. A rearrangement that
        // moves nothing never opens it, which is why a packed EBPT can succeed.
        if (!is_open_ && !open_editor(editor_, drive_)) return false;
        is_open_ = true;
        if (!editor_.table().find(index)) return false;
        if (move_partition(editor_, index, new_start_lba)) return true;

        // A half-moved volume must not be mounted again, however sound its first sector looks.
        for (StorageDevice& old : old_devices_) {
            if (old.extent.drive == drive_ && old.partition_index == index)
                old.mount_kind = FilesystemKind::None;
        }
        return false;
    }

private:
    uint8_t drive_;
    // Saved at construction, before any move can invalidate the scan.
    DeviceList old_devices_ = gStorageDevices;
    uint32_t old_current_id_ = gCurrentDeviceId;
    PartitionEditor editor_;
    bool is_open_ = false;
};

// A GPT that cannot be rewritten fails even when nothing would move, so that no success is reported for a
// table whose checksums leave it in doubt. An EBPT is never rewritten either, but it is sound: when it is
// packed already, there is nothing to do.
bool pack_partitions(const DriveExtent& disk) {
    StoragePartitionTable table;
    PartitionEditor probe;
    if (!storage_read_partition_table(disk.drive, disk.sector_count, table) ||
        table.kind == StorageTableKind::Raw || table.hides_gpt ||
        (table.kind == StorageTableKind::Gpt && !probe.open(disk.drive, disk.sector_count))) {
        return false;
    }
    // Slots need not follow disk order. Taking the lowest partition first means that each move
    // goes down into room already passed over.
    ek::sort(table.partitions.begin(), table.partitions.end(),
             [](const PartitionEntry& a, const PartitionEntry& b) { return a.first_lba < b.first_lba; });

    Rearrangement rearrangement(disk.drive);
    uint64_t next_free = table.first_usable_lba;
    for (const PartitionEntry& entry : table.partitions) {
        uint64_t last_lba = entry.last_lba;
        // Entries that are not sound stay where they are, and the partitions behind them are
        // packed up against their end.
        if (entry.is_sound() && entry.first_lba > next_free) {
            if (!rearrangement.move(entry.index, static_cast<uint32_t>(next_free))) return false;
            // With next_free at 34, a partition at 100 to 199 moves down by 66 and ends at 133, so
            // the next one may start at 134.
            last_lba -= entry.first_lba - next_free;
        }
        // The inner limit keeps the addition from wrapping on an entry that claims a huge last
        // sector. The outer one keeps next_free from stepping back when an entry ends inside an
        // earlier one.
        next_free = ek::max(next_free, ek::min<uint64_t>(last_lba, disk.sector_count) + 1);
    }
    return true;
}

bool close_gap_before(const StorageDevice& device) {
    StoragePartitionGeometry geometry;
    if (!storage_build_partition_geometry(device, geometry) || geometry.table.hides_gpt) return false;
    // The temporary lives until the return expression is evaluated, so its rescan is done before
    // the caller continues.
    return geometry.free_before == 0 ||
           Rearrangement(device.extent.drive)
               .move(device.partition_index, geometry.start_lba - geometry.free_before);
}

bool compact_volume(const StorageDevice& device) {
    DeviceVisit visit;
    if (!visit.switch_to(device, device.effective_kind()) || gFilesystem.is_read_only()) return false;
    return fs_flush() && visit.come_back();
}

}  // namespace

bool storage_create_table(uint32_t disk_id, StorageTableKind kind) {
    const StorageDevice* disk = storage_scan_for_device(disk_id);
    if (!disk || !disk->is_whole_disk() || !storage_can_create_table(kind, disk->extent.sector_count))
        return false;
    storage_invalidate_range(disk->extent);
    return storage_write_new_table(disk->extent.drive, disk->extent.sector_count, kind) &&
           storage_scan_devices();
}

bool storage_create_partition(uint32_t disk_id, uint32_t start_lba, uint32_t sector_count, uint32_t* made) {
    const StorageDevice* disk = storage_scan_for_device(disk_id);
    PartitionEditor editor;
    if (!disk || !disk->is_whole_disk()) return false;
    // Copied because it is needed after the rescan, when `disk` may no longer point at a current
    // record.
    const uint8_t drive = disk->extent.drive;
    if (!open_editor(editor, drive) || !editor.add(start_lba, sector_count) || !commit_table(editor) ||
        !storage_scan_devices()) {
        return false;
    }
    if (made) {
        *made = kNoDevice;
        for (const StorageDevice& device : gStorageDevices) {
            if (device.extent.drive == drive && device.is_partition() && device.extent.start_lba == start_lba)
                *made = device.id;
        }
    }
    return true;
}

bool storage_move_partition_by_id(uint32_t id, uint32_t new_start_lba) {
    const StorageDevice* device = storage_scan_for_device(id);
    if (!device || !device->is_partition() || device->is_left_alone()) return false;
    if (device->extent.start_lba == new_start_lba) return true;

    PartitionEditor editor;
    return open_editor_on_partition(editor, *device) &&
           move_partition(editor, device->partition_index, new_start_lba) && storage_scan_devices();
}

bool storage_resize_partition(uint32_t id, uint32_t sector_count) {
    const StorageDevice* device = storage_scan_for_device(id);
    StoragePartitionGeometry geometry;
    if (!device || device->detected_kind == FilesystemKind::Ekfs64 ||
        device->mount_kind == FilesystemKind::Ekfs64 ||
        !storage_build_partition_geometry(*device, geometry)) {
        return false;
    }
    if (sector_count == geometry.sector_count) return true;

    const DriveExtent old = device->extent;
    // Growing needs only the added tail to be free: from 100 sectors at 100 to 150 sectors, that
    // is 50 sectors from 200. Shrinking is decided first, as the subtraction would wrap.
    const bool fits =
        sector_count < old.sector_count ||
        partition_range_is_free(geometry.table, geometry.end_lba + 1, sector_count - old.sector_count);
    PartitionEditor editor;
    if (sector_count < geometry.minimum_sectors || !fits || !open_editor_on_partition(editor, *device))
        return false;

    // The larger size covers the tail given up by shrinking as well as the one gained by growing.
    // Only the table entry is rewritten here; no file data moves.
    storage_invalidate_range({old.drive, old.start_lba, ek::max(old.sector_count, sector_count)});
    return storage_update_partition_geometry(editor, device->partition_index, old.start_lba, sector_count) &&
           storage_scan_devices();
}

bool storage_defragment_device(uint32_t id) {
    const StorageDevice* device = storage_scan_for_device(id);
    if (!device) return false;
    // A device with a file system is compacted as a volume, whether disk or partition. Without
    // one, a whole disk has its partitions packed and a partition moves down over the gap before
    // it.
    if (device->effective_kind() != FilesystemKind::None) return compact_volume(*device);
    return device->is_whole_disk() ? pack_partitions(device->extent) : close_gap_before(*device);
}
