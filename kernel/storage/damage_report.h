// What a damaged volume tells the user when it is mounted.
#pragma once

#include "kernel/storage/volume.h"

// One console line, only for a volume in which the mount found damage: that it is damaged, that it is held
// read-only if it is, what is damaged beyond single files, and the files that cannot be read, as many as the
// line holds.
void storage_report_damage(const FilesystemState& volume, uint32_t device_id);
