// Where a FAT rewrite may lay folders and files: every cluster but those that the table marks bad.
//
// A system marks a cluster bad when its sectors failed, and none uses it again. A rewrite keeps the marks
// and neither lays a chain on such a cluster nor writes to its sectors. The usable clusters are numbered
// from 0 in order, as places: neighbouring places are neighbouring clusters unless a marked one lies
// between, so the image of the data area holds places, and runs of them go to the disk each in one write.
#pragma once

#include "kernel/storage/volume.h"

class FatPlaces {
public:
    // Finds the marks in the table as it is on the disk. A volume being formatted has none.
    [[nodiscard]] bool collect(FilesystemState& volume);

    uint32_t count() const { return cluster_count_ - static_cast<uint32_t>(bad_.size()); }
    uint32_t cluster_of(uint32_t place) const;
    uint32_t place_of(uint32_t cluster) const;

    // In a new table.
    void mark_bad_clusters(uint8_t* table, FilesystemKind kind) const;
    // Links `count` places, from the one at `first_cluster` on, into one chain.
    void link_chain(uint8_t* table, FilesystemKind kind, uint32_t first_cluster, uint32_t count) const;

    // Writes an image of the volume, from its first sector up to some place, each place to its cluster.
    [[nodiscard]] bool write_image(const FilesystemState& volume, const ByteBuffer& image) const;

private:
    // How many marked clusters lie before `cluster`; the index in bad_ of the first one from it on.
    size_t bad_before(uint32_t cluster) const;

    uint32_t cluster_count_ = 0;
    ek::vector<uint32_t> bad_;  // in order
};
