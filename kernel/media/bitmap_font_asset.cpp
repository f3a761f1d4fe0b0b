// Reading EBF1 files, and looking for the default one once after each mount.
#include "kernel/media/bitmap_font_asset.h"

#include "kernel/core/display/console_log.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/upcalls.h"
#include "kernel/media/bytes.h"
#include "kernel/storage/filesystem.h"

bool bitmap_font_load_asset_bytes(const uint8_t* data, size_t size, const char* name, char* error) {
    constexpr size_t kHeaderSize = 12;
    if (!data || size < kHeaderSize) return bitmap_font_refuse(error, "font asset is too small");

    ek::ByteReader header(data, kHeaderSize);
    if (ek::read_tag(header) != ek::tag("EBF1"))
        return bitmap_font_refuse(error, "font asset must start with EBF1");
    const uint8_t width = header.read_u8();
    const uint8_t height = header.read_u8();
    const uint8_t first_code = header.read_u8();
    const uint8_t count = header.read_u8();
    const uint8_t row_stride = header.read_u8();
    return bitmap_font_set_data(data + kHeaderSize, size - kHeaderSize, width, height, row_stride, first_code,
                                count == 0 ? 256 : count, name, error);
}

void bitmap_font_try_autoload() {
    if (gBitmapFont.loaded || gBitmapFont.autoloadAttempted || !gFilesystem.mounted) return;
    gBitmapFont.autoloadAttempted = true;

    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(kDefaultBitmapFontPath, &data, &size) || size == 0) return;
    char error[kBitmapFontErrorSize];
    if (!bitmap_font_load_asset_bytes(data, size, kDefaultBitmapFontPath, error))
        console_logf("ERROR: %s", error);
    textmode_sync_font();
}
