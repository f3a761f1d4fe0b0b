// The census of the clusters in use.
#include "kernel/storage/cluster_census.h"

#include "kernel/storage/clusters.h"

bool ClusterCensus::start(const FilesystemState& volume) {
    volume_ = &volume;
    return !volume.fat_cache.empty() && try_allocate(counted_, divide_rounding_up(volume.cluster_count, 8));
}

bool ClusterCensus::count_chain(uint32_t cluster, uint32_t count) {
    for (; count > 0; --count) {
        if (!volume_->has_cluster(cluster) || cluster_link(*volume_, cluster) == kFreeCluster) return false;
        const uint32_t index = cluster - kFirstCluster;
        uint8_t& bits = counted_[index / 8];
        const auto bit = static_cast<uint8_t>(1u << index % 8);
        if ((bits & bit) != 0) return false;
        bits |= bit;
        cluster = cluster_link(*volume_, cluster);
    }
    return true;
}
