// The census of the clusters in use, and what a volume does about the damage it finds.
#include "kernel/storage/cluster_census.h"

namespace {

constexpr uint32_t kMarkBits = 4;
constexpr uint32_t kMarksPerByte = 8 / kMarkBits;
constexpr uint8_t kMarkMask = (1u << kMarkBits) - 1;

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

bool check_cluster_chains(FilesystemState& volume, const Chain& directory) {
    ClusterCensus census;
    if (!census.start(volume)) return false;
    census.note_first_cluster(directory);
    for (const FileEntry& entry : volume.files) census.note_first_cluster(chain_of(entry));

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
    if (!directories_are_sound || damaged_files > 1 || (written_in_place && volume.damaged)) {
        volume.hold_read_only(kDoubtChains);
    }
    return true;
}
