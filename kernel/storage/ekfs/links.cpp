// Claiming and releasing EKFS64 clusters.
#include "kernel/storage/ekfs/links.h"

#include "kernel/storage/clusters.h"

namespace {

constexpr uint32_t kLastCluster = UINT32_MAX;
constexpr uint32_t kLinksPerSector = kSectorBytes / sizeof(uint32_t);
using Counts = FreeClusterCounts;
static_assert(Counts::kClustersPerSector == kLinksPerSector);

uint64_t end_of_clusters(const FilesystemState& volume) {
    return uint64_t{volume.cluster_count} + kFirstCluster;
}

bool counts_are_ready(const FilesystemState& volume) {
    return volume.ekfs.free_clusters.in_sector.size() ==
           divide_rounding_up(end_of_clusters(volume), Counts::kClustersPerSector);
}

// Reads every link once. Without the memory for it, searches read the links themselves.
void count_free_clusters(FilesystemState& volume) {
    Counts& counts = volume.ekfs.free_clusters;
    const uint64_t sectors = divide_rounding_up(end_of_clusters(volume), Counts::kClustersPerSector);
    counts = {};
    if (!counts.in_sector.try_resize(sectors, 0) ||
        !counts.in_group.try_resize(divide_rounding_up(sectors, Counts::kSectorsPerGroup), 0)) {
        counts = {};
        return;
    }
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        if (cluster_link(volume, cluster) != kFreeCluster) continue;
        ++counts.in_sector[cluster / Counts::kClustersPerSector];
        ++counts.in_group[cluster / Counts::kClustersPerGroup];
    }
}

void count_link_change(FilesystemState& volume, uint32_t cluster, uint32_t old_link, uint32_t link) {
    const bool freed = link == kFreeCluster;
    if (freed == (old_link == kFreeCluster) || !volume.has_cluster(cluster) || !counts_are_ready(volume))
        return;
    Counts& counts = volume.ekfs.free_clusters;
    const int change = freed ? 1 : -1;
    counts.in_sector[cluster / Counts::kClustersPerSector] += change;
    counts.in_group[cluster / Counts::kClustersPerGroup] += change;
}

void ekfs64_set_fat_entry(FilesystemState& volume, uint32_t cluster, uint32_t link) {
    count_link_change(volume, cluster, cluster_link(volume, cluster), link);
    fat_entry_set(volume.fat_cache.data(), volume.kind, cluster, link);
    EkfsLayout& layout = volume.ekfs;
    const size_t sector = cluster / kLinksPerSector;
    layout.dirty_fat_sectors[sector] = true;
    layout.first_dirty_fat_sector = ek::min(layout.first_dirty_fat_sector, sector);
    layout.end_dirty_fat_sectors = ek::max(layout.end_dirty_fat_sectors, sector + 1);
}

// The first free cluster from `cluster` on and before `end`, or 0. The counts, where they are ready, let it
// step over every stretch without one, so that a search costs the same on a full volume as on an empty one.
uint32_t first_free_cluster(const FilesystemState& volume, uint64_t cluster, uint64_t end) {
    const Counts& counts = volume.ekfs.free_clusters;
    const bool counted = counts_are_ready(volume);
    const auto past = [&](uint64_t stretch) { return (cluster / stretch + 1) * stretch; };
    while (cluster < end) {
        if (counted && counts.in_group[cluster / Counts::kClustersPerGroup] == 0) {
            cluster = past(Counts::kClustersPerGroup);
        } else if (counted && counts.in_sector[cluster / Counts::kClustersPerSector] == 0) {
            cluster = past(Counts::kClustersPerSector);
        } else if (cluster_link(volume, static_cast<uint32_t>(cluster)) == kFreeCluster) {
            return static_cast<uint32_t>(cluster);
        } else {
            ++cluster;
        }
    }
    return 0;
}

// Searches once around, from the hint; 0 when the volume is full.
uint32_t find_free_cluster(FilesystemState& volume) {
    if (!counts_are_ready(volume)) count_free_clusters(volume);
    const uint32_t hint =
        volume.has_cluster(volume.ekfs.next_free_hint) ? volume.ekfs.next_free_hint : kFirstCluster;
    const uint32_t found = first_free_cluster(volume, hint, end_of_clusters(volume));
    return found != 0 ? found : first_free_cluster(volume, kFirstCluster, hint);
}

}  // namespace

bool LinkEditor::set_link(uint32_t cluster, uint32_t link) {
    if (!changes_.try_push_back({cluster, cluster_link(volume_, cluster)})) return false;
    ekfs64_set_fat_entry(volume_, cluster, link);
    return true;
}

void LinkEditor::undo() {
    for (; !changes_.empty(); changes_.pop_back()) {
        ekfs64_set_fat_entry(volume_, changes_.back().cluster, changes_.back().old_link);
    }
    volume_.ekfs.next_free_hint = old_hint_;
}

bool LinkEditor::grow_chain(Chain& chain, uint32_t count, uint32_t last) {
    if (count <= chain.count) return true;
    uint32_t tail = 0;
    if (chain.count != 0) {
        // Marked as taken before the search, in case a damaged table has it down as free.
        tail = last != 0 ? last : follow_chain(volume_, chain.first, chain.count - 1);
        if (tail == 0 || !set_link(tail, kLastCluster)) return false;
    }
    for (; chain.count < count; ++chain.count) {
        const uint32_t cluster = find_free_cluster(volume_);
        if (cluster == 0 || !set_link(cluster, kLastCluster)) return false;
        if (tail == 0) {
            chain.first = cluster;
        } else if (!set_link(tail, cluster)) {
            return false;
        }
        tail = cluster;
        volume_.ekfs.next_free_hint = cluster + 1;
    }
    return true;
}

// Never follows links past the chain's own count: after an interrupted update they can lead into a file
// that has taken those clusters since.
bool LinkEditor::shrink_chain(const Chain& chain, uint32_t count, uint32_t last) {
    if (count >= chain.count) return true;
    uint32_t cluster = chain.first;
    if (count != 0) {
        const uint32_t tail = last != 0 ? last : follow_chain(volume_, chain.first, count - 1);
        if (tail == 0) return false;
        cluster = cluster_link(volume_, tail);
        if (!set_link(tail, kLastCluster)) return false;
    }
    for (; count < chain.count && volume_.has_cluster(cluster); ++count) {
        const uint32_t next = cluster_link(volume_, cluster);
        if (!set_link(cluster, kFreeCluster)) return false;
        volume_.ekfs.next_free_hint = ek::min(volume_.ekfs.next_free_hint, cluster);
        cluster = next;
    }
    return true;
}

void ekfs64_release_cluster(FilesystemState& volume, uint32_t cluster) {
    ekfs64_set_fat_entry(volume, cluster, kFreeCluster);
    volume.ekfs.next_free_hint = ek::min(volume.ekfs.next_free_hint, cluster);
    volume.ekfs.table_is_behind = true;
}

// Looks only where flags were set, so that the cost follows the change and not the size of the volume.
bool ekfs64_write_dirty_fat_sectors(FilesystemState& volume) {
    EkfsLayout& layout = volume.ekfs;
    ByteBuffer& dirty = layout.dirty_fat_sectors;
    const size_t end = ek::min(layout.end_dirty_fat_sectors, dirty.size());
    for (size_t first = layout.first_dirty_fat_sector; first < end; ++first) {
        size_t count = 0;
        while (first + count < end && dirty[first + count]) ++count;
        if (count == 0) continue;
        const uint8_t* links = volume.fat_cache.data() + first * kSectorBytes;
        if (!volume_write(volume, layout.fat_start + first, links, count * kSectorBytes)) {
            layout.table_is_behind = true;
            return false;
        }
        memset(dirty.data() + first, false, count);
    }
    layout.first_dirty_fat_sector = SIZE_MAX;
    layout.end_dirty_fat_sectors = 0;
    layout.table_is_behind = false;
    return true;
}
