// In-place updates of an EKFS64 volume.
#include "kernel/storage/ekfs/update.h"

#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/format.h"

namespace {

constexpr uint32_t kFreeCluster = 0;
constexpr uint32_t kLastCluster = UINT32_MAX;
constexpr uint32_t kLinksPerSector = kSectorBytes / sizeof(uint32_t);

}  // namespace

Ekfs64Update::Ekfs64Update(FilesystemState& volume, const TableChange& change)
    : volume_(volume),
      layout_(volume.ekfs),
      change_(change),
      old_directory_{layout_.directory_first_cluster, volume.clusters_for(layout_.directory_bytes)},
      old_directory_bytes_(layout_.directory_bytes),
      old_hint_(layout_.next_free_hint) {
    const bool removed = change.kind == TableChange::Kind::Removed;
    const size_t entries_before = volume.files.size() + removed - (change.kind == TableChange::Kind::Added);

    // A table index is a slot number only while the directory has no gaps. Otherwise all of it is written.
    if (!layout_.directory_in_doubt && old_directory_bytes_ == entries_before * kEkfsSlotBytes) {
        first_slot_ = change.index;
        if (!removed) end_slot_ = change.index + 1;
    }
}

bool Ekfs64Update::apply() {
    FileEntry* entry = change_.kind == TableChange::Kind::Removed ? nullptr : &volume_.files[change_.index];
    const uint32_t file_clusters = entry ? volume_.clusters_for(entry->size) : 0;
    const auto directory_bytes = static_cast<uint32_t>(volume_.files.size() * kEkfsSlotBytes);
    const uint32_t directory_clusters = volume_.clusters_for(directory_bytes);

    // All room is found first, so that a full volume is refused untouched.
    Chain file = {change_.old_first_cluster, change_.old_cluster_count};
    Chain directory = old_directory_;
    if (!grow_chain(file, file_clusters) || !grow_chain(directory, directory_clusters)) return false;
    claim_count_ = link_changes_.size();

    if (entry) {
        entry->first_cluster = file_clusters != 0 ? file.first : 0;
        entry->cluster_count = file_clusters;
        if (!write_chain(volume_, file.first, entry->data)) return false;
    }
    fat_touched_ = true;
    if (!write_dirty_fat_sectors()) return false;

    directory_touched_ = true;
    layout_.directory_first_cluster = directory_clusters != 0 ? directory.first : 0;
    layout_.directory_bytes = directory_bytes;
    if (!write_directory(directory)) return false;

    return release_beyond(file, file_clusters) && release_beyond(directory, directory_clusters) &&
           write_dirty_fat_sectors();
}

// The steps of apply() backwards, which keeps to the same rule.
void Ekfs64Update::roll_back() {
    layout_.directory_first_cluster = old_directory_.first;
    layout_.directory_bytes = old_directory_bytes_;
    layout_.next_free_hint = old_hint_;

    if (directory_touched_) {
        undo_links_down_to(claim_count_);
        layout_.directory_in_doubt = !(write_dirty_fat_sectors() && write_directory(old_directory_));
    }
    undo_links_down_to(0);
    if (fat_touched_ && !layout_.directory_in_doubt) write_dirty_fat_sectors();
}

void Ekfs64Update::store_link(uint32_t cluster, uint32_t link) {
    fat_entry_set(volume_.fat_cache.data(), volume_.kind, cluster, link);
    layout_.dirty_fat_sectors[cluster / kLinksPerSector] = true;
}

bool Ekfs64Update::set_link(uint32_t cluster, uint32_t link) {
    if (!link_changes_.try_push_back({cluster, cluster_link(volume_, cluster)})) return false;
    store_link(cluster, link);
    return true;
}

void Ekfs64Update::undo_links_down_to(size_t count) {
    for (; link_changes_.size() > count; link_changes_.pop_back()) {
        store_link(link_changes_.back().cluster, link_changes_.back().old_link);
    }
}

// Searches once around, from the hint; 0 when the volume is full.
uint32_t Ekfs64Update::find_free_cluster() const {
    uint32_t cluster = layout_.next_free_hint;
    for (uint32_t tried = 0; tried < volume_.cluster_count; ++tried, ++cluster) {
        if (!volume_.has_cluster(cluster)) cluster = kFirstCluster;
        if (cluster_link(volume_, cluster) == kFreeCluster) return cluster;
    }
    return 0;
}

bool Ekfs64Update::grow_chain(Chain& chain, uint32_t count) {
    if (count <= chain.count) return true;
    uint32_t tail = 0;
    if (chain.count != 0) {
        // Marked as taken before the search, in case a damaged table has it down as free.
        tail = follow_chain(volume_, chain.first, chain.count - 1);
        if (tail == 0 || !set_link(tail, kLastCluster)) return false;
    }
    for (; chain.count < count; ++chain.count) {
        const uint32_t cluster = find_free_cluster();
        if (cluster == 0 || !set_link(cluster, kLastCluster)) return false;
        if (tail == 0) {
            chain.first = cluster;
        } else if (!set_link(tail, cluster)) {
            return false;
        }
        tail = cluster;
        layout_.next_free_hint = cluster + 1;
    }
    return true;
}

// Never follows links past the chain's own count: after an interrupted update they can lead into a file
// that has taken those clusters since.
bool Ekfs64Update::release_beyond(const Chain& chain, uint32_t count) {
    if (count >= chain.count) return true;
    uint32_t cluster = chain.first;
    if (count != 0) {
        const uint32_t tail = follow_chain(volume_, chain.first, count - 1);
        if (tail == 0) return false;
        cluster = cluster_link(volume_, tail);
        if (!set_link(tail, kLastCluster)) return false;
    }
    for (; count < chain.count && volume_.has_cluster(cluster); ++count) {
        const uint32_t next = cluster_link(volume_, cluster);
        if (!set_link(cluster, kFreeCluster)) return false;
        layout_.next_free_hint = ek::min(layout_.next_free_hint, cluster);
        cluster = next;
    }
    return true;
}

bool Ekfs64Update::write_dirty_fat_sectors() {
    ByteBuffer& dirty = layout_.dirty_fat_sectors;
    for (size_t first = 0; first < dirty.size(); ++first) {
        size_t count = 0;
        while (first + count < dirty.size() && dirty[first + count]) ++count;
        if (count == 0) continue;
        if (!volume_write(volume_, layout_.fat_start + first, volume_.fat_cache.data() + first * kSectorBytes,
                          count * kSectorBytes)) {
            return false;
        }
        memset(dirty.data() + first, false, count);
    }
    return true;
}

// Writes the clusters that hold the changed slots, then the superblock. Slots past the last file are
// cleared, so the directory reads correctly under the old superblock too.
bool Ekfs64Update::write_directory(const Chain& directory) {
    const FileTable& files = volume_.files;
    const size_t slots_per_cluster = volume_.cluster_bytes() / kEkfsSlotBytes;
    const size_t skipped_clusters = first_slot_ / slots_per_cluster;
    const size_t begin = skipped_clusters * slots_per_cluster;
    const size_t end_cluster = (end_slot_ - 1) / slots_per_cluster + 1;
    const size_t end = ek::min<size_t>(end_cluster, directory.count) * slots_per_cluster;

    if (begin < end) {
        ByteBuffer slots;
        if (!try_allocate(slots, uint64_t{end - begin} * kEkfsSlotBytes)) return false;
        for (size_t index = begin; index < ek::min(end, files.size()); ++index) {
            ekfs_fill_directory_entry(slots.data() + (index - begin) * kEkfsSlotBytes, files[index],
                                      files[index].first_cluster);
        }
        const uint32_t cluster =
            follow_chain(volume_, directory.first, static_cast<uint32_t>(skipped_clusters));
        if (!write_chain(volume_, cluster, slots)) return false;
    }
    layout_.directory_in_doubt = !ekfs64_write_superblock(volume_, files.size());
    return !layout_.directory_in_doubt;
}
