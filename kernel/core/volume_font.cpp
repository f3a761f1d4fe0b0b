// A bitmap font belongs to the volume it came from. Storage knows nothing of fonts, so the two meet here.
#include "kernel/core/display/bitmap_font.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/storage/hooks.h"

void storage_volume_mounted() {
    bitmap_font_unload();
    gBitmapFont.autoloadAttempted = false;
    textmode_sync_font();
}
