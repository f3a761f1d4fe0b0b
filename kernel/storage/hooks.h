// What storage needs from the floors above it. Whoever links storage defines these.
#pragma once

#include <stdint.h>

// The next value of the kernel's one random generator, for disk signatures and GUIDs.
uint32_t es_next_random();

// A volume has become the mounted one. The kernel unloads the bitmap font, allows another autoload and
// rebuilds the text font.
void storage_volume_mounted();
