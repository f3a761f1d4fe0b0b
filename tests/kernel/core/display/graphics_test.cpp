// Graphics mode: the canvas, and the consoles as they are scaled onto the framebuffer.
#include <gmock/gmock.h>

#include <cstring>
#include <random>

#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/surface.h"
#include "kernel/core/display/truecolor.h"
#include "runtime/base/crc32.h"
#include "tests/host/checked_heap.h"
#include "tests/kernel/core/display/display.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Takes no memory, since the splash shows how much is free.
uint32_t screen_checksum() {
    const PlatformFramebuffer& screen = *platform_efi_framebuffer();
    return ek::crc32(physical_memory(screen.address), size_t{screen.pitch} * screen.height);
}

TEST(Canvas, MapsPixelsToBlocks) {
    const Display display(10, 4);
    ASSERT_EQ(ek_kernel_enter_graphics_mode(), 1u);
    ASSERT_TRUE(graphics_rebuild_canvas_mapping(3, 8));
    graphics_present_canvas_pixel(1, 0, 255, 0, 0);  // its row is thinner than a framebuffer pixel
    graphics_present_canvas_pixel(2, 7, 255, 0, 0);
    graphics_present_canvas_pixel(3, 2, 255, 0, 0);
    EXPECT_THAT((Lines{display.ink(2, 0, kRed), display.ink(2, 1, kRed), display.ink(2, 2, kRed),
                       display.ink(2, 3, kRed)}),
                testing::ElementsAre(".###....", "........", "........", "....####"));

    EXPECT_FALSE(graphics_rebuild_canvas_mapping(5, UINT32_MAX));
    EXPECT_EQ(gGraphicsCanvasWidth, 3u);
    ek_kernel_enter_graphics_mode();
    EXPECT_EQ(gGraphicsCanvasWidth, 10u);
}

TEST(Canvas, ReducesColoursToItsDepth) {
    const Display display(8, 16);
    ek_kernel_enter_graphics_mode();
    for (const auto& [depth, colour] :
         {std::pair(8, 0xFF9255u), {15, 0xFF8442}, {16, 0xFF8242}, {24, 0xFF8040}}) {
        gGraphicsCanvasColorDepth = depth;
        graphics_fill_canvas_present(255, 128, 64);
        EXPECT_EQ(display.pixel(7, 15), colour) << depth;
    }
    EXPECT_EQ(pack_truecolor_with_layout(255, 128, 64, 5, 11, 6, 5, 5, 0), 31u << 11 | 32 << 5 | 8);
}

TEST(Canvas, StaysUnderThePromptBand) {
    const Display display(800, 480);
    ek_kernel_enter_graphics_mode();
    graphics_fill_canvas_present(255, 0, 0);
    std::strcpy(gInputLine, "|");
    render_ui();
    EXPECT_EQ(display.pixel(400, 451), kRed);
    EXPECT_EQ(display.pixel(400, 476), kRed);
    EXPECT_EQ(display.pixel(0, 452) | display.pixel(400, 460) | display.pixel(799, 475), kBlack);
    EXPECT_EQ(display.ink(80 + 24, 460, kWhite), "...##...");
    EXPECT_EQ(display.ink(80 + 32, 469, kWhite), "########");

    ek_kernel_host_log("back to the console");
    EXPECT_EQ(display.pixel(400, 451), kBlack);
    ek_kernel_enter_text_mode();
    EXPECT_EQ(display.pixel(0, 0), 0xAA00AAu);
}

TEST(Canvas, NeedsAFramebufferAndMemory) {
    {
        const Display vga;
        EXPECT_EQ(ek_kernel_enter_graphics_mode(), 0u);
    }
    const Display display(640, 480);
    render_ui();
    const uint32_t text_screen = screen_checksum();
    {
        const host::AllocationLimit limit(0, 1);
        ASSERT_EQ(ek_kernel_enter_graphics_mode(), 0u);
    }
    render_ui();
    EXPECT_EQ(screen_checksum(), text_screen);
}

TEST(GraphicsConsole, IsScaledByNearestNeighbourBetweenBlackBorders) {
    const struct {
        uint32_t width, height, left, top, scaled_width, scaled_height;
    } kScreens[] = {{1280, 800, 107, 0, 1066, 800}, {333, 400, 0, 75, 333, 249}};
    for (const auto& screen : kScreens) {
        const Display display(screen.width, screen.height);
        ek_kernel_enter_graphics_mode();
        graphics_fill_canvas_present(255, 0, 0);
        gSplashVisible = true;
        ek_kernel_set_theme(0x102030, 0xF0E0D0, 0);
        size_t wrong = 0;
        for (uint32_t y = 0; y < screen.height; ++y) {
            for (uint32_t x = 0; x < screen.width; ++x) {
                const uint32_t across = x - screen.left, down = y - screen.top;
                const bool inside = across < screen.scaled_width && down < screen.scaled_height;
                const uint32_t rgba =
                    inside ? gCompositeSurface.row(down * 480 /
                                                   screen.scaled_height)[across * 640 / screen.scaled_width]
                           : 0;
                wrong += display.pixel(x, y) != __builtin_bswap32(rgba) >> 8;
            }
        }
        EXPECT_EQ(wrong, 0u) << screen.width;
        EXPECT_EQ(display.pixel(screen.left, screen.top), 0x102030u);
    }
}

TEST(GraphicsConsole, StretchesABitmapGlyphOverItsCell) {
    const Display display(640, 480);
    ek_kernel_enter_graphics_mode();
    const uint8_t diagonal[] = {0x80, 0x40, 0x20};
    ASSERT_TRUE(bitmap_font_set_data(diagonal, 3, 3, 3, 1, '@', 1, nullptr, nullptr));
    ek_kernel_set_theme(kBlack, kRed, 0);
    const uint32_t top = 14 * 16;
    EXPECT_THAT(
        (Lines{display.ink(24, top, kRed), display.ink(24, top + 5, kRed), display.ink(24, top + 15, kRed)}),
        testing::ElementsAre("###.....", "######..", ".....###"));
}

TEST(GraphicsConsole, CentresAProgramConsoleInItsOwnColours) {
    const Display display(320, 240);  // 40 x 15 cells, shown at half size
    ek_kernel_enter_graphics_mode();
    ek_kernel_program_clear(kRed, kWhite, 0);
    ek_kernel_program_write("\n ");
    EXPECT_EQ(display.pixel(0, 0), kRed);
    EXPECT_EQ(display.ink(80, 60 + 8 + 7, kWhite), "....####");
}

void change_something(std::mt19937& random) {
    std::string text(random() % 3 == 0 ? random() % 200 : random() % 6, ' ');
    for (char& character : text) character = "ab W\n\b"[random() % 6];
    switch (random() % 8) {
        case 0: std::strcpy(gInputLine, text.c_str()); break;
        case 1: ek_platform_wait_microseconds(9 * kMicrosecondsPerTick); break;
        case 2: gGraphicsCanvasColorDepth = random() % 2 ? 8 : 32; break;
        case 3: gSplashVisible = !gSplashVisible; break;
        case 4: gLogCount = 0; break;
        default: console_log(text.c_str());
    }
    ek_kernel_program_write(text.c_str());
}

TEST(Redraw, RepaintingTheChangesGivesTheSamePictureAsRepaintingAll) {
    std::mt19937 random;
    for (const bool graphics : {false, true}) {
        for (const bool program_console : {false, true}) {
            const Display display(404, 264);
            if (graphics) ek_kernel_enter_graphics_mode();
            ek_kernel_set_theme(0x102030, 0xF0E0D0, 0x1E);
            if (program_console) ek_kernel_program_clear(kRed, kWhite, 0x4F);
            const auto redraw = [&] { program_console ? void(ek_kernel_program_write("")) : render_ui(); };
            for (int step = 0; step < 60; ++step) {
                change_something(random);
                redraw();
                const uint32_t patched = screen_checksum();
                display_invalidate();
                redraw();
                ASSERT_EQ(screen_checksum(), patched) << graphics << program_console << " at step " << step;
            }
        }
    }
}

}  // namespace
