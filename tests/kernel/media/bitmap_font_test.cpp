// EBF1 assets, and the search for the default one after a mount.
#include <gtest/gtest.h>

#include "kernel/media/bitmap_font_asset.h"
#include "kernel/storage/filesystem.h"
#include "tests/host/checked_heap.h"
#include "tests/kernel/core/display/display.h"

namespace {

// The header is 12 bytes: four of magic, the five values and three zeros. The payload follows, and
// its size is given separately so that it can contradict the geometry.
std::string asset(char width, char height, char first, char count, char stride, size_t payload) {
    return std::string{'E', 'B', 'F', '1', width, height, first, count, stride, 0, 0, 0}.append(payload,
                                                                                                '\x55');
}

// Why the asset was refused, or nothing.
std::string load(const std::string& bytes, const char* name = "font") {
    char error[kBitmapFontErrorSize] = "";
    const bool loaded = bitmap_font_load_asset_bytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                     bytes.size(), name, error);
    // The error text and the result must agree: a refusal has a reason, and success leaves the
    // buffer empty.
    EXPECT_EQ(loaded, error[0] == '\0');
    return error;
}

TEST(BitmapFont, ABadAssetSaysWhyAndLeavesTheCurrentFont) {
    // The first case is 11 bytes, one short of a header. A first slot of 0xC8 (200) with 57 glyphs
    // would end at 257, past the 256 byte values. A count of 0 means 256 glyphs, so 8 by 16 needs
    // 256 * 16 = 4096 bytes: 4097 is a mismatch, while 4096 is right and fails just for lack of
    // memory.
    const std::pair<std::string, const char*> kCases[] = {
        {"EBF1.......", "font asset is too small"},
        {"EBF2........", "font asset must start with EBF1"},
        {asset(8, 8, 0, 1, 1, 0), "font data is empty"},
        {asset(33, 0, 0, 1, 5, 1), "glyph width must be 1-32"},
        {asset(8, 0, 0, 1, 1, 1), "glyph height must be 1-32"},
        {asset(9, 1, 0, 1, 1, 1), "font row stride is too small"},
        {asset(8, 1, '\xC8', 57, 1, 57), "font range exceeds byte character slots"},
        {asset(8, 16, 0, 0, 1, 4097), "font payload size does not match glyph geometry"},
        {asset(8, 16, 0, 0, 1, 4096), "out of memory while loading font"},
    };
    // This font just fits: 200 + 56 = 256 slots, and 9 pixels need 2 bytes a row, which makes 112
    // bytes. Of its name of 300 characters, 240 are kept.
    ASSERT_EQ(load(asset(9, 1, '\xC8', 56, 2, 112), std::string(300, 'n').c_str()), "");
    for (const auto& [bytes, reason] : kCases) {
        // A payload of 4096 bytes cannot be allocated under this limit.
        const host::AllocationLimit limit(4000);
        EXPECT_EQ(load(bytes), reason);
        EXPECT_EQ(gBitmapFont.glyphCount, 56);
        EXPECT_EQ(gBitmapFont.path, std::string(240, 'n'));
    }
}

TEST(BitmapFont, TheDefaultFileIsTriedOnceForEachMount) {
    std::vector<uint8_t> disk(1 << 20);
    const Display display({.screen_width = 0, .boot_disk = disk});
    // The volume's 2048 sectors fill the disk of 1 MiB exactly.
    ASSERT_TRUE(volume_format(gFilesystem, {kPlatformBootDrive, 0, 2048}, FilesystemKind::Ekfs64));
    ASSERT_EQ(volume_flush(gFilesystem), WriteOutcome::Done);
    const auto redraw_with = [](const std::string& file) {
        ASSERT_TRUE(fs_write_file(kDefaultBitmapFontPath, file.data(), file.size()));
        render_ui();
    };

    // In each round the first redraw uses up the one attempt on a bad file, so the good file
    // written next is not looked at.
    for (const char* file : {"", "not a font at all"}) {
        gBitmapFont.autoloadAttempted = false;
        redraw_with(file);
        redraw_with(asset(8, 16, 0, 0, 1, 4096));
        EXPECT_FALSE(gBitmapFont.loaded);
    }
    // An empty file fails silently, so two failed attempts leave one message.
    EXPECT_EQ(display.log(), Lines{"ERROR: font asset must start with EBF1"});

    // Clearing the flag allows another attempt, and the good file from the last round is still on
    // the volume.
    gBitmapFont.autoloadAttempted = false;
    render_ui();
    EXPECT_EQ(gBitmapFont.glyphCount, 256);
    EXPECT_STREQ(gBitmapFont.path, "/bitmap-font.ebf");
}

}  // namespace
