// In-place updates of an EKFS64 volume.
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

// Writes the clusters that hold these slots, then the superblock. Slots past the last file are cleared, so
// the directory reads correctly under the old superblock too.
bool ekfs64_sync_directory_and_metadata(FilesystemState& volume, const Chain& chain, size_t first_slot,
                                        size_t end_slot) {
    const size_t slots_per_cluster = volume.cluster_bytes() / kEkfsSlotBytes;
    const auto skipped_clusters = static_cast<uint32_t>(first_slot / slots_per_cluster);
    const size_t begin = skipped_clusters * slots_per_cluster;
    const size_t end_cluster = (end_slot - 1) / slots_per_cluster + 1;
    const size_t end = ek::min<size_t>(end_cluster, chain.count) * slots_per_cluster;

    ByteBuffer slots;
    if (!try_allocate(slots, uint64_t{end - begin} * kEkfsSlotBytes)) return false;
    encode_slots(volume.files, begin, end, slots.data());

    const uint32_t bytes = directory_bytes_needed(volume);
    const Ekfs64Directory directory = {bytes != 0 ? chain.first : 0, bytes};
    if (!ekfs64_write_chain_bytes(volume, directory_cluster(volume, chain, skipped_clusters), slots) ||
        !ekfs64_write_superblock(volume, directory)) {
        return false;
    }
    volume.ekfs.directory = directory;
    return true;
}

// From the last sector to the first, like the undoing of anything else.
bool restore_slots(FilesystemState& volume, size_t first_slot, size_t end_slot) {
    const FileTable& files = volume.files;
    auto index =
        static_cast<uint32_t>(divide_rounding_up(ek::min(end_slot, files.slot_count()), kSlotsPerSector));
    while (index-- > first_slot / kSlotsPerSector) {
        Sector sector;
        encode_slots(files, index * kSlotsPerSector, (index + 1) * kSlotsPerSector, sector.bytes);
        const uint32_t cluster =
            directory_cluster(volume, directory_chain(volume), index / volume.sectors_per_cluster);
        const uint64_t position = volume.cluster_sector(cluster) + index % volume.sectors_per_cluster;
        if (cluster == 0 || !volume_write(volume, position, sector.bytes, kSectorBytes)) return false;
    }
    return true;
}

// The steps of an update backwards, which keeps to the same rules.
bool restore_directory(FilesystemState& volume) {
    Ekfs64Undo& undo = volume.ekfs.undo;
    if (!undo.is_pending()) return true;
    if ((!undo.frees_clusters && !ekfs64_write_dirty_fat_sectors(volume)) ||
        !ekfs64_write_superblock(volume, volume.ekfs.directory) ||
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
    return ekfs64_sync_directory_and_metadata(volume, chain, 0, kEndOfDirectory) &&
           shrink_directory(volume, links, chain, directory_chain(volume).count) &&
           ekfs64_write_dirty_fat_sectors(volume);
}

// What an interrupted change left, which the mount released, goes back on the disk before the next change
// begins, so that a change cut short leaves no more behind than its own.
bool give_back_released_clusters(FilesystemState& volume) {
    bool& released = volume.ekfs.holds_released_clusters;
    if (released && !ekfs64_write_dirty_fat_sectors(volume)) return false;
    released = false;
    return true;
}

// The undoing comes first: it writes slots where the table had them.
bool settle(FilesystemState& volume, bool closing_every_gap) {
    if (!restore_directory(volume) || !give_back_released_clusters(volume)) return false;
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

// One change either claims clusters or releases them, never both: only a new file needs a slot past the
// last, and only a deleted one can leave the last slots empty.
WriteOutcome Ekfs64Update::apply() {
    FileEntry* entry = change_.kind == TableChange::Kind::Removed ? nullptr : &volume_.files[change_.index];
    const uint32_t file_clusters = entry ? volume_.clusters_for(entry->size) : 0;
    const uint32_t directory_clusters = volume_.clusters_for(directory_bytes_needed(volume_));

    // All room is found first, so that a full volume is refused untouched.
    Chain file = change_.old_content;
    Chain directory = directory_chain(volume_);
    if (!links_.grow_chain(file, file_clusters) ||
        !grow_directory(volume_, links_, directory, directory_clusters)) {
        return WriteOutcome::Refused;
    }
    if (entry) {
        entry->first_cluster = file_clusters != 0 ? file.first : 0;
        entry->cluster_count = file_clusters;
        if (!ekfs64_write_chain_bytes(volume_, file.first, entry->data)) return WriteOutcome::Torn;
    }
    fat_touched_ = true;
    if (!ekfs64_write_dirty_fat_sectors(volume_)) return WriteOutcome::Torn;

    const size_t end_slot = change_.index + 1;
    volume_.ekfs.undo = {change_.index, end_slot, links_.has_changes()};
    if (!ekfs64_sync_directory_and_metadata(volume_, directory, change_.index, end_slot) ||
        !links_.shrink_chain(file, file_clusters) ||
        !shrink_directory(volume_, links_, directory, directory_clusters) ||
        !ekfs64_write_dirty_fat_sectors(volume_)) {
        return WriteOutcome::Torn;
    }
    volume_.ekfs.undo = {};
    return WriteOutcome::Done;
}

void Ekfs64Update::roll_back() {
    volume_.ekfs.directory = old_directory_;
    links_.undo();
    if (fat_touched_ && restore_directory(volume_))
        static_cast<void>(ekfs64_write_dirty_fat_sectors(volume_));
}
