// Puts one change of the file table onto an EKFS64 volume, touching only the sectors concerned.
//
// No cluster that the disk's directory names is written: a file's new content goes to clusters of its own,
// and one sector then switches the file over, so that wherever the drive gives up a mount finds the old file
// or the new one, as memory shows it. One slot with too short a chain would make the whole volume
// unmountable, so clusters are claimed on the disk before any slot names them, and released only after none
// does; and a slot that moves is written to its new place before the old one is reused. Wherever the drive
// gives up, the worst that other files suffer is some clusters that belong to nobody.
#pragma once

#include "kernel/storage/ekfs/links.h"

// Makes slot n on the disk hold index n of the file table, and be empty for a gap, which an update relies
// on: finishes undoing a failed update, and closes the gaps in the directory when they are due. Call it
// before changing the table, and look files up again after it: their indices may have changed.
[[nodiscard]] bool ekfs64_settle_directory(FilesystemState& volume);

// Closes the gaps now, which gives back the slots and clusters that they take up. False when there were
// none, or when the disk could not be brought up to the table.
[[nodiscard]] bool ekfs64_close_gaps(FilesystemState& volume);

// A change that the file table already shows.
struct TableChange {
    enum class Kind { Added, Replaced, Removed };

    Kind kind;
    size_t index;
    Chain old_content = {};
};

class Ekfs64Update {
public:
    Ekfs64Update(FilesystemState& volume, const TableChange& change)
        : volume_(volume), change_(change), old_directory_(volume.ekfs.directory), links_(volume) {}

    // Refused when the volume has no room for the change, before it writes anything of its own; a file that
    // is replaced needs room for its old content and its new at once. Torn only before the change is on the
    // disk.
    [[nodiscard]] WriteOutcome apply();

    // After a failed apply(), and with the file table put back: restores the cache and the directory on the
    // disk, or holds the volume read-only when the drive will not take that. Table sectors that the drive
    // refuses wait for the next change.
    void roll_back();

private:
    [[nodiscard]] bool switch_over(const Chain& directory);

    FilesystemState& volume_;
    const TableChange change_;
    const Ekfs64Directory old_directory_;
    LinkEditor links_;
    bool fat_touched_ = false;
};
