// Counts the clusters that a volume's chains take up, each chain for just the clusters it uses.
//
// A volume that is written in place gives each write clusters that its allocation table has as free, and
// writes a file along its own chain. That keeps files apart only while every cluster in a chain is taken in
// the table and belongs to that chain alone; a chain that loops, two chains that meet and a chain that runs
// into a free cluster all break it. Links past a chain's last cluster are never followed: an interrupted
// update leaves them leading anywhere.
#pragma once

#include "kernel/storage/volume.h"

class ClusterCensus {
public:
    // Needs the volume's table in its cache. False when there is no memory for the count.
    [[nodiscard]] bool start(const FilesystemState& volume);

    // Counts `count` clusters along the chain from `first`. False when one of them lies outside the volume,
    // is free in the table, or has been counted before, in this chain or another.
    [[nodiscard]] bool count_chain(uint32_t first, uint32_t count);

private:
    const FilesystemState* volume_ = nullptr;
    ByteBuffer counted_;  // a bit for each cluster
};
