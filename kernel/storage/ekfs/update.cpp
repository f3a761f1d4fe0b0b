// Copy-on-write updates of an EKFS64 volume: each change is written beside what it replaces, and one sector
// switches over to it.
#include "kernel/storage/ekfs/update.h"

#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/format.h"

namespace {

constexpr size_t kSlotsPerSector = kSectorBytes / kEkfsSlotBytes;
constexpr size_t kEndOfDirectory = SIZE_MAX;

Chain directory_chain(const FilesystemState& volume) {
    return {volume.ekfs.directory.first_cluster, volume.clusters_for(volume.ekfs.directory.bytes)};
}

// The cluster `step` links along the directory's chain, or 0 past its end. The clusters are listed as they
// are first needed, so that reaching a slot does not cost a walk along the directory. A chain changes only
// at its end, so the list stays true as long as it is cut whenever the chain is (`shrink_directory`).
uint32_t directory_cluster(FilesystemState& volume, const Chain& chain, uint32_t step) {
    ek::vector<uint32_t>& clusters = volume.ekfs.directory_clusters;
    if (!clusters.empty() && clusters[0] != chain.first) clusters.clear();
    while (clusters.size() > chain.count) clusters.pop_back();
    while (clusters.size() < chain.count) {
        const uint32_t next = clusters.empty() ? chain.first : cluster_link(volume, clusters.back());
        if (!volume.has_cluster(next) || !clusters.try_push_back(next)) {
            clusters.clear();
            return follow_chain(volume, chain.first, step);
        }
    }
    return step < clusters.size() ? clusters[step] : 0;
}

[[nodiscard]] bool grow_directory(FilesystemState& volume, LinkEditor& links, Chain& chain, uint32_t count) {
    const bool grows = chain.count != 0 && count > chain.count;
    const uint32_t last = grows ? directory_cluster(volume, chain, chain.count - 1) : 0;
    return links.grow_chain(chain, count, last);
}

[[nodiscard]] bool shrink_directory(FilesystemState& volume, LinkEditor& links, const Chain& chain,
                                    uint32_t count) {
    if (count >= chain.count) return true;
    const uint32_t last = count != 0 ? directory_cluster(volume, chain, count - 1) : 0;
    ek::vector<uint32_t>& clusters = volume.ekfs.directory_clusters;
    while (clusters.size() > count) clusters.pop_back();
    return links.shrink_chain(chain, count, last);
}

// A slot for each index of the file table, gaps included.
uint32_t directory_bytes_needed(const FilesystemState& volume) {
    return static_cast<uint32_t>(volume.files.slot_count() * kEkfsSlotBytes);
}

// Fills zeroed memory; gaps, and slots past the last file, stay empty.
void encode_slots(const FileTable& files, size_t first_slot, size_t end_slot, uint8_t* out) {
    for (size_t slot = first_slot; slot < ek::min(end_slot, files.slot_count());
         ++slot, out += kEkfsSlotBytes) {
        if (!files.is_gap(slot)) ekfs64_fill_directory_entry(out, files[slot], files[slot].first_cluster);
    }
}

// Writes the sectors that hold these slots, as the table has them, in one request for each run of clusters
// that follow one another on the disk. Slots past the last file are cleared, so the directory reads correctly
// under the old superblock too.
bool write_slots(FilesystemState& volume, const Chain& chain, size_t first_slot, size_t end_slot) {
    const size_t sectors_per_cluster = volume.sectors_per_cluster;
    const size_t chain_sectors = size_t{chain.count} * sectors_per_cluster;
    const size_t first = first_slot / kSlotsPerSector;
    const auto end = static_cast<size_t>(
        divide_rounding_up(ek::min(end_slot, chain_sectors * kSlotsPerSector), kSlotsPerSector));
    if (first >= end) return true;

    // One sector, which is all that a switch and its undo write, takes no memory of its own: an undo that
    // fails should be one that the drive refused.
    Sector one;
    ByteBuffer many;
    uint8_t* slots = one.bytes;
    if (end - first > 1) {
        if (!try_allocate(many, uint64_t{end - first} * kSectorBytes)) return false;
        slots = many.data();
    }
    encode_slots(volume.files, first * kSlotsPerSector, end * kSlotsPerSector, slots);
    for (size_t sector = first; sector < end;) {
        const auto step = static_cast<uint32_t>(sector / sectors_per_cluster);
        const uint32_t cluster = directory_cluster(volume, chain, step);
        if (cluster == 0) return false;
        uint32_t clusters = 1;
        while ((step + clusters) * sectors_per_cluster < end &&
               directory_cluster(volume, chain, step + clusters) == cluster + clusters) {
            ++clusters;
        }
        const size_t run_end = ek::min(end, (step + clusters) * sectors_per_cluster);
        const uint64_t position = volume.cluster_sector(cluster) + sector % sectors_per_cluster;
        if (!volume_write(volume, position, slots + (sector - first) * kSectorBytes,
                          (run_end - sector) * kSectorBytes)) {
            return false;
        }
        sector = run_end;
    }
    return true;
}

// Makes the superblock give the directory the size that the table needs.
bool write_directory_size(FilesystemState& volume, const Chain& chain) {
    const uint32_t bytes = directory_bytes_needed(volume);
    const Ekfs64Directory directory = {bytes != 0 ? chain.first : 0, bytes};
    if (!ekfs64_write_superblock(volume, directory)) return false;
    volume.ekfs.directory = directory;
    return true;
}

// Puts the slots of the table back where a failed update may have changed them.
bool restore_slots(FilesystemState& volume, size_t first_slot, size_t end_slot) {
    return write_slots(volume, directory_chain(volume), first_slot,
                       ek::min(end_slot, volume.files.slot_count()));
}

// The steps of an update backwards, which keeps to the same rules. An update releases nothing before its
// switch, so the undoing only gives back clusters that it claimed, which the slots on the disk may name:
// the table's sectors follow with the next write of the table.
bool restore_directory(FilesystemState& volume) {
    Ekfs64Undo& undo = volume.ekfs.undo;
    if (!undo.is_pending()) return true;
    if (!ekfs64_write_superblock(volume, volume.ekfs.directory) ||
        !restore_slots(volume, undo.first_slot, undo.end_slot)) {
        return false;
    }
    undo = {};
    return true;
}

// Brings the disk up to a table that has closed gaps that the directory still has: after a mount, which
// passes over them, after FileTable::close_gaps, or after a closing that failed. The files keep their order
// and move down over the gaps.
//
// A step of its own, because a mount forgives a slot that is there twice only when both say the same.
// Nothing needs undoing: the files are the same before and after, and at every point between.
bool close_gaps_on_disk(FilesystemState& volume) {
    if (volume.ekfs.directory.bytes == directory_bytes_needed(volume)) return true;
    const Chain chain = directory_chain(volume);
    LinkEditor links(volume);
    return write_slots(volume, chain, 0, kEndOfDirectory) && write_directory_size(volume, chain) &&
           shrink_directory(volume, links, chain, directory_chain(volume).count) &&
           ekfs64_write_dirty_fat_sectors(volume);
}

// What the table on the disk lacks goes there before the next change begins: the clusters that a mount took
// back from an interrupted change, and whatever a failed write left, such as the clusters that a change freed
// after its switch. So a change cut short leaves no more behind than its own.
bool catch_up_table(FilesystemState& volume) {
    return !volume.ekfs.table_is_behind || ekfs64_write_dirty_fat_sectors(volume);
}

// The undoing comes first: it writes slots where the table had them.
bool settle(FilesystemState& volume, bool closing_every_gap) {
    if (!restore_directory(volume) || !catch_up_table(volume)) return false;
    // A delete leaves a gap, so that it costs the same whichever file it is. They are closed once they
    // outnumber the files, which moves fewer files than there are gaps.
    FileTable& files = volume.files;
    if (closing_every_gap || files.gaps() > files.size()) files.close_gaps();
    return close_gaps_on_disk(volume);
}

}  // namespace

bool ekfs64_settle_directory(FilesystemState& volume) {
    return settle(volume, false);
}

bool ekfs64_close_gaps(FilesystemState& volume) {
    return volume.files.gaps() != 0 && settle(volume, true);
}

// A change claims clusters for new content, and for a longer directory when it adds a file; it releases the
// old content, and the directory's last clusters when a delete leaves them empty. Every claim is on the disk
// before the switch, and every release comes after it.
WriteOutcome Ekfs64Update::apply() {
    FileEntry* entry = change_.kind == TableChange::Kind::Removed ? nullptr : &volume_.files[change_.index];
    const uint32_t file_clusters = entry ? volume_.clusters_for(entry->size) : 0;
    const uint32_t directory_clusters = volume_.clusters_for(directory_bytes_needed(volume_));

    // All room is found first, so that a full volume is refused untouched. The old content keeps its clusters
    // until nothing names them, so there must be room for both.
    Chain file;
    Chain directory = directory_chain(volume_);
    if (!links_.grow_chain(file, file_clusters) ||
        !grow_directory(volume_, links_, directory, directory_clusters)) {
        return WriteOutcome::Refused;
    }
    if (entry) {
        entry->first_cluster = file.first;
        entry->cluster_count = file_clusters;
        if (!ekfs64_write_chain_bytes(volume_, file.first, entry->data)) return WriteOutcome::Torn;
    }
    fat_touched_ = true;
    if (!ekfs64_write_dirty_fat_sectors(volume_) || !switch_over(directory)) return WriteOutcome::Torn;

    // Nothing on the disk names these clusters any more, nor the directory's last ones once the superblock
    // no longer counts them. Should the drive give up here, they belong to nobody there until the next update
    // gives them back.
    static_cast<void>(links_.shrink_chain(change_.old_content, 0));
    if (volume_.ekfs.directory.bytes == directory_bytes_needed(volume_))
        static_cast<void>(shrink_directory(volume_, links_, directory, directory_clusters));
    static_cast<void>(ekfs64_write_dirty_fat_sectors(volume_));
    return WriteOutcome::Done;
}

// The write after which a mount finds the change: the slot, where the directory on the disk holds it, or else
// the superblock that takes the directory up to it. Until then the disk shows the old state, and a failure
// is undone; from then on the change stands. Its slot is one sector, so the switch is never half made.
bool Ekfs64Update::switch_over(const Chain& directory) {
    const size_t end_slot = change_.index + 1;
    const bool slot_is_read = change_.index < old_directory_.bytes / kEkfsSlotBytes;
    volume_.ekfs.undo = {change_.index, end_slot};
    if (!write_slots(volume_, directory, change_.index, end_slot)) return false;
    if (slot_is_read) volume_.ekfs.undo = {};

    // Left to the next update when the slot has switched already: the directory is one that a mount reads.
    if (!write_directory_size(volume_, directory)) return slot_is_read;
    volume_.ekfs.undo = {};
    return true;
}

// The undo is on the disk before this returns, so that a change reported failed is not what the next mount
// finds. The table's sectors may follow later: until they do, the clusters of the change are only taken, and
// named by nothing.
void Ekfs64Update::roll_back() {
    volume_.ekfs.directory = old_directory_;
    links_.undo();
    if (!fat_touched_) return;
    volume_.ekfs.table_is_behind = true;
    if (attempt_to_put_back([&] { return restore_directory(volume_); })) {
        static_cast<void>(ekfs64_write_dirty_fat_sectors(volume_));
        return;
    }
    // The switch may be on the disk, unconfirmed, while memory shows the file as it was; only the drive knows
    // which, and a copy read back may come from its cache. No later change may build on either guess, so the
    // volume takes no more changes until it is mounted again, which reads whichever the disk holds.
    volume_.volume_flags |= kVolumeReadOnly;
}
