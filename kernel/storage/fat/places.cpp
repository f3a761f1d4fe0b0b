// The usable clusters of a FAT volume, numbered in order, and the writes that step over the others.
#include "kernel/storage/fat/places.h"

#include "kernel/storage/clusters.h"
#include "runtime/ek/algorithm.h"

bool FatPlaces::collect(FilesystemState& volume) {
    cluster_count_ = volume.cluster_count;
    bad_.clear();
    if (!volume.fat.has_boot_sector) return true;
    if (!load_fat_cache(volume)) return false;
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        if (fat_entry_is_bad(volume.kind, cluster_link(volume, cluster)) && !bad_.try_push_back(cluster))
            return false;
    }
    return true;
}

size_t FatPlaces::bad_before(uint32_t cluster) const {
    return static_cast<size_t>(ek::lower_bound(bad_.begin(), bad_.end(), cluster) - bad_.begin());
}

// The marked clusters before a place are those with no more usable clusters before them than the place's
// number.
uint32_t FatPlaces::cluster_of(uint32_t place) const {
    size_t low = 0, high = bad_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (bad_[middle] - kFirstCluster - middle <= place) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return place + kFirstCluster + static_cast<uint32_t>(low);
}

uint32_t FatPlaces::place_of(uint32_t cluster) const {
    return cluster - kFirstCluster - static_cast<uint32_t>(bad_before(cluster));
}

void FatPlaces::mark_bad_clusters(uint8_t* table, FilesystemKind kind) const {
    for (const uint32_t cluster : bad_) fat_entry_set(table, kind, cluster, fat_bad_cluster_mark(kind));
}

void FatPlaces::link_chain(uint8_t* table, FilesystemKind kind, uint32_t cluster, uint32_t count) const {
    if (count == 0) return;
    size_t next_bad = bad_before(cluster + 1);
    for (; count > 1; --count) {
        uint32_t next = cluster + 1;
        for (; next_bad < bad_.size() && bad_[next_bad] == next; ++next_bad) ++next;
        fat_entry_set(table, kind, cluster, next);
        cluster = next;
    }
    fat_entry_set(table, kind, cluster, end_of_chain(kind));
}

// The image goes out in runs, each up to the next marked cluster before the image's end.
bool FatPlaces::write_image(const FilesystemState& volume, const ByteBuffer& image) const {
    const uint64_t end = image.size() / kSectorBytes;
    uint64_t from = 0;  // in the image
    uint64_t to = 0;    // on the volume
    for (const uint32_t bad : bad_) {
        const uint64_t run = volume.cluster_sector(bad) - to;
        if (from + run >= end) break;
        if (run != 0 && !volume_write(volume, to, image.data() + from * kSectorBytes, run * kSectorBytes))
            return false;
        from += run;
        to += run + volume.sectors_per_cluster;
    }
    return volume_write(volume, to, image.data() + from * kSectorBytes, (end - from) * kSectorBytes);
}
