// The few calls that go up through the kernel's floors: declared here, at the bottom, and defined above.
#pragma once

#include <stdint.h>

// For the splash. Defined in kernel/storage.
uint64_t fs_free_bytes();

// For the screen, and for storage, since a font belongs to the volume it came from. Defined in
// kernel/media.
void bitmap_font_try_autoload();
void bitmap_font_forget_volume();  // unloads the font; the next redraw looks for one on the new volume

// For disk signatures and GUIDs: advances the scripts' random generator and gives its new state. Defined
// in kernel/script.
uint32_t es_random_next();
