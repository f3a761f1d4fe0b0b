// Answers the display's upward calls where it runs without storage.
#include "kernel/core/display/upcalls.h"

uint64_t fs_free_bytes() {
    return 5 << 20;
}

void bitmap_font_try_autoload() {}
