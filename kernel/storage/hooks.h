// What storage needs from the floors above it. Whoever links storage defines these.
#pragma once

#include <stdint.h>

// A number for a new disk signature, GUID or volume serial, by which other systems will tell this disk from
// the others. The kernel gives one unlike those of this boot and of other boots; the image tool gives the
// same ones in every build, so that a build repeats.
uint32_t storage_fresh_identifier();

// A volume has become the mounted one. The kernel unloads the bitmap font, allows another autoload and
// rebuilds the text font.
void storage_volume_mounted();
