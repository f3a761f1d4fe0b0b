// Puts one change of the file table onto an EKFS64 volume, touching only the sectors concerned.
//
// One slot with too short a chain would make the whole volume unmountable. So clusters are claimed on the
// disk before any slot names them, and released only after none does: wherever the drive gives up, the
// worst that other files suffer is some clusters that belong to nobody.
#pragma once

#include "kernel/storage/volume.h"

// A change that the file table already shows.
struct TableChange {
    enum class Kind { Added, Replaced, Removed };

    Kind kind;
    size_t index;
    uint32_t old_first_cluster = 0;
    uint32_t old_cluster_count = 0;
};

class Ekfs64Update {
public:
    Ekfs64Update(FilesystemState& volume, const TableChange& change);

    [[nodiscard]] bool apply();

    // After a failed apply(), and with the file table put back: restores the cache, and the disk as far as
    // the drive allows. What stays undone is caught up by the next update.
    void roll_back();

private:
    struct Chain {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    struct LinkChange {
        uint32_t cluster;
        uint32_t old_link;
    };

    void store_link(uint32_t cluster, uint32_t link);
    bool set_link(uint32_t cluster, uint32_t link);
    void undo_links_down_to(size_t count);
    uint32_t find_free_cluster() const;
    bool grow_chain(Chain& chain, uint32_t count);
    bool release_beyond(const Chain& chain, uint32_t count);

    bool write_dirty_fat_sectors();
    bool write_directory(const Chain& directory);

    FilesystemState& volume_;
    EkfsLayout& layout_;
    const TableChange change_;
    const Chain old_directory_;
    const uint32_t old_directory_bytes_;
    const uint32_t old_hint_;
    size_t first_slot_ = 0;  // the slots to write; the end may lie beyond the directory
    size_t end_slot_ = SIZE_MAX;

    ek::vector<LinkChange> link_changes_;
    size_t claim_count_ = 0;  // the link changes before this one claim clusters, the rest release them
    bool fat_touched_ = false;
    bool directory_touched_ = false;
};
