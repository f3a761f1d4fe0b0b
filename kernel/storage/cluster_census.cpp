// The census of the clusters in use, and what a volume does about the damage it finds.
#include "kernel/storage/cluster_census.h"

namespace {

constexpr uint32_t kMarkBits = 4;
constexpr uint32_t kMarksPerByte = 8 / kMarkBits;
constexpr uint8_t kMarkMask = (1u << kMarkBits) - 1;

// An interrupted change leaves the clusters of at most two chains outside every chain that a directory names:
// those of the one file that it changed (a new file's chain not yet named, a deleted file's still claimed, an
// overwrite's new chain before the switch or its old one after it, a file's tail after it shrank or before
// it grew), and those of the directory that grew or shrank with it (its new clusters or its cut-off ones, or
// the whole of it when the first file came or the last went). Where the table was being written sector by
// sector when it stopped, such a chain may lie in pieces; every piece but the one that holds the chain's end
// then links into a cluster that is free, and is not counted. A directory read from the wrong place leaves
// out every file that it should have named.
constexpr uint32_t kChainsThatOneCutLeaves = 2;

Chain chain_of(const FileEntry& entry) {
    return {entry.first_cluster, entry.cluster_count};
}

}  // namespace

bool ClusterCensus::start(const FilesystemState& volume) {
    volume_ = &volume;
    return !volume.fat_cache.empty() &&
           try_allocate(marks_, divide_rounding_up(volume.cluster_count, kMarksPerByte));
}

ClusterCensus::Mark ClusterCensus::mark(uint32_t cluster) const {
    const uint32_t index = cluster - kFirstCluster;
    return static_cast<Mark>(marks_[index / kMarksPerByte] >> (index % kMarksPerByte * kMarkBits) &
                             kMarkMask);
}

void ClusterCensus::set_mark(uint32_t cluster, Mark mark) {
    const uint32_t index = cluster - kFirstCluster;
    const uint32_t shift = index % kMarksPerByte * kMarkBits;
    uint8_t& byte = marks_[index / kMarksPerByte];
    byte = static_cast<uint8_t>((byte & ~(kMarkMask << shift)) | static_cast<uint32_t>(mark) << shift);
}

bool ClusterCensus::is_in_use(uint32_t cluster) const {
    return volume_->has_cluster(cluster) && cluster_link(*volume_, cluster) != kFreeCluster;
}

// A cluster that FAT marks bad belongs to no chain.
bool ClusterCensus::is_outside_every_chain(uint32_t cluster) const {
    if (!is_in_use(cluster)) return false;
    const Mark seen = mark(cluster);
    return (seen == Mark::Untouched || seen == Mark::LinkedOutside || seen == Mark::Counted) &&
           !(is_fat(volume_->kind) && fat_entry_is_bad(volume_->kind, cluster_link(*volume_, cluster)));
}

void ClusterCensus::note_first_cluster(const Chain& chain) {
    if (chain.count == 0 || !volume_->has_cluster(chain.first)) return;
    set_mark(chain.first, mark(chain.first) == Mark::Untouched ? Mark::First : Mark::Disputed);
}

bool ClusterCensus::walk(const Chain& chain) {
    if (chain.count == 0) return true;
    uint32_t cluster = chain.first;
    const Mark first = is_in_use(cluster) ? mark(cluster) : Mark::Disputed;
    if (first != Mark::First && first != Mark::FirstReached) return false;
    for (uint32_t walked = 1; walked < chain.count; ++walked) {
        cluster = cluster_link(*volume_, cluster);
        if (!is_in_use(cluster)) return false;
        const Mark seen = mark(cluster);
        if (seen == Mark::First) set_mark(cluster, Mark::FirstReached);
        if (seen == Mark::Reached) set_mark(cluster, Mark::Disputed);
        if (seen != Mark::Untouched) return false;
        set_mark(cluster, Mark::Reached);
    }
    return true;
}

bool ClusterCensus::is_still_sound(const Chain& chain) const {
    if (chain.count == 0) return true;
    uint32_t cluster = chain.first;
    const bool was_run_into = mark(cluster) == Mark::FirstReached;
    for (uint32_t walked = 1; walked < chain.count; ++walked) {
        cluster = cluster_link(*volume_, cluster);
        if (mark(cluster) == Mark::Disputed) return false;
    }
    return !was_run_into || is_end_of_chain(volume_->kind, cluster_link(*volume_, cluster));
}

bool ClusterCensus::is_linked_from_outside_every_chain(uint32_t cluster) const {
    for (uint32_t other = kFirstCluster; volume_->has_cluster(other); ++other) {
        if (cluster_link(*volume_, other) == cluster && mark(other) == Mark::Untouched) return true;
    }
    return false;
}

uint32_t ClusterCensus::count_unreached_chains() {
    for (uint32_t cluster = kFirstCluster; volume_->has_cluster(cluster); ++cluster) {
        const uint32_t link = cluster_link(*volume_, cluster);
        if (is_outside_every_chain(cluster) && is_outside_every_chain(link))
            set_mark(link, Mark::LinkedOutside);
    }
    uint32_t chains = 0;
    for (uint32_t first = kFirstCluster; volume_->has_cluster(first); ++first) {
        if (!is_outside_every_chain(first) || mark(first) != Mark::Untouched) continue;
        uint32_t cluster = first;
        set_mark(cluster, Mark::Counted);
        for (uint32_t next; is_outside_every_chain(next = cluster_link(*volume_, cluster)) &&
                            mark(next) == Mark::LinkedOutside;) {
            set_mark(cluster = next, Mark::Counted);
        }
        // A piece that runs into a free cluster is part of a chain whose end lies elsewhere. Whatever else it
        // runs into, no interrupted change explains it.
        const uint32_t link = cluster_link(*volume_, cluster);
        chains += !volume_->has_cluster(link) || is_in_use(link);
    }
    return chains;
}

void ClusterCensus::release_clusters_outside_every_chain(FilesystemState& volume, ReleaseCluster release) {
    for (uint32_t cluster = kFirstCluster; volume.has_cluster(cluster); ++cluster) {
        if (is_outside_every_chain(cluster)) release(volume, cluster);
    }
}

void hold_for_stray_record(FilesystemState& volume) {
    volume.hold_read_only(kDoubtStrayRecords);
}

bool check_cluster_chains(FilesystemState& volume, const Chain& directory, ReleaseCluster release) {
    ClusterCensus census;
    if (!census.start(volume)) return false;
    census.note_first_cluster(directory);
    for (const FileEntry& entry : volume.files) {
        census.note_first_cluster(chain_of(entry));
        // A file of no clusters whose record names one: the chain that begins there would count as a cut's.
        // (A folder that names no cluster of its own is held by the reader of its kind.)
        if (!entry.is_directory() && entry.cluster_count == 0 && entry.first_cluster != 0)
            hold_for_stray_record(volume);
    }

    bool directory_is_sound = census.walk(directory);
    for (FileEntry& entry : volume.files) entry.damaged = !census.walk(chain_of(entry));
    directory_is_sound =
        directory_is_sound && census.is_still_sound(directory) &&
        (directory.count == 0 || !census.is_linked_from_outside_every_chain(directory.first));

    bool directories_are_sound = directory_is_sound;
    size_t damaged_files = 0;
    for (FileEntry& entry : volume.files) {
        entry.damaged = entry.damaged || !census.is_still_sound(chain_of(entry));
        directories_are_sound &= !(entry.damaged && entry.is_directory());
        damaged_files += entry.damaged && !entry.is_directory();
    }
    volume.damaged = !directories_are_sound || damaged_files != 0;

    // A rewrite needs every file but the one that it replaces or deletes, so with two damaged files none
    // could succeed.
    const bool written_in_place = volume.kind == FilesystemKind::Ekfs64;
    if (!directories_are_sound || damaged_files > 1 || (written_in_place && volume.damaged) ||
        census.count_unreached_chains() > kChainsThatOneCutLeaves) {
        volume.hold_read_only(kDoubtChains);
    }
    if (release && !volume.is_read_only()) census.release_clusters_outside_every_chain(volume, release);
    return true;
}
