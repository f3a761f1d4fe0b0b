// Opening and rewriting EKFS32 and EKFS64 volumes.
#pragma once

#include "kernel/storage/volume.h"

// Opens whichever of the two kinds begins at the extent; a sector count of 0 means no limit. One bad
// directory entry refuses the whole volume.
[[nodiscard]] bool fs_load_ekfs_volume(FilesystemState& volume, const DriveExtent& extent,
                                       uint32_t volume_flags);

// Both need every file's content in memory, and change the volume's state only once all is written.
WriteOutcome ekfs32_rewrite(FilesystemState& volume);
WriteOutcome ekfs64_rewrite(FilesystemState& volume);
