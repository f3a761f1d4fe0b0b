// Lengthens and shortens the chains of an EKFS64 volume in its cached allocation table. Every change is
// remembered, so that an update that fails can take them all back.
#pragma once

#include "kernel/storage/clusters.h"

class LinkEditor {
public:
    explicit LinkEditor(FilesystemState& volume) : volume_(volume), old_hint_(volume.ekfs.next_free_hint) {}

    // Each does nothing when the chain is long, or short, enough already. `last`, when not 0, is the cluster
    // that is to end the chain (its present end when it grows), which spares a walk along it.
    [[nodiscard]] bool grow_chain(Chain& chain, uint32_t count, uint32_t last = 0);
    [[nodiscard]] bool shrink_chain(const Chain& chain, uint32_t count, uint32_t last = 0);

    void undo();

private:
    struct Change {
        uint32_t cluster;
        uint32_t old_link;
    };

    bool set_link(uint32_t cluster, uint32_t link);

    FilesystemState& volume_;
    const uint32_t old_hint_;
    ek::vector<Change> changes_;
};

// Writes the sectors of the table that have changed since they were last written.
[[nodiscard]] bool ekfs64_write_dirty_fat_sectors(FilesystemState& volume);

// Frees a cluster that no chain holds, in the cache; the next change writes that first.
void ekfs64_release_cluster(FilesystemState& volume, uint32_t cluster);
