// What the display asks of the floors above it. Storage defines the first, the media library the second.
#pragma once

#include <stdint.h>

// Free space on the mounted volume, for the splash.
uint64_t fs_free_bytes();

// Loads the mounted volume's default font, if that has not been tried since the mount.
void bitmap_font_try_autoload();
