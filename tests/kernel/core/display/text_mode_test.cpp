// The shell's screen and the program console in text mode, and the glyphs that draw them.
#include <gmock/gmock.h>

#include <cstring>
#include <set>

#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/splash.h"
#include "kernel/core/platform/text_screen.h"
#include "tests/kernel/core/display/display.h"

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;

constexpr uint32_t kBlack = 0x000000, kMagenta = 0xAA00AA, kWhite = 0xFFFFFF;

Lines between_blanks(size_t before, const Lines& lines) {
    Lines rows(kVgaRows);
    std::copy(lines.begin(), lines.end(), rows.begin() + before);
    return rows;
}

// The row and column last given to the VGA cursor's registers.
std::pair<int, int> vga_cursor(const Display& display) {
    uint8_t registers[256] = {}, index = 0;
    for (const auto& [port, value] : display.port_writes) {
        if (port == 0x3D4) index = value;
        if (port == 0x3D5) registers[index] = value;
    }
    const int position = registers[14] << 8 | registers[15];
    return registers[10] == 13 ? std::pair(position / 80, position % 80) : std::pair(-1, -1);
}

TEST(Layout, WrapsAndCentres) {
    const Display display;
    console_log(std::string(200, 'x').append("\n").c_str());
    std::strcpy(gInputLine, std::string(74, 'y').c_str());
    render_ui();
    const std::string full = "  " + std::string(76, 'x');
    EXPECT_EQ(display.vga_rows(),
              between_blanks(9, {full, full, full.substr(0, 50), "", "  @ " + std::string(74, 'y')}));
    EXPECT_EQ(vga_cursor(display), std::pair(14, 2));

    ek_platform_wait_microseconds(9 * kMicrosecondsPerTick);
    render_ui();
    EXPECT_EQ(vga_cursor(display), std::pair(-1, -1));
}

TEST(Layout, TheOldestLinesGiveWayToThePrompt) {
    const Display display;
    gSplashVisible = true;
    for (int line = 0; line < 300; ++line) console_log(std::string(1000, 'a' + line % 26).c_str());
    ek_kernel_host_log("newest");
    const Lines rows = display.vga_rows();
    EXPECT_EQ(rows[0], "  " + std::string(76, 'm'));
    EXPECT_THAT(Lines(rows.end() - 3, rows.end()), ElementsAre("  nnnnnnnnnnnn", "  newest", "  @"));
}

TEST(Splash, StandsAboveTheLogAndScrollsAway) {
    const Display display;
    gSplashVisible = true;
    render_ui();
    EXPECT_EQ(display.vga_rows()[7], std::string(30, ' ') + "Kelmora OS v0.8 Beta");
    EXPECT_THAT(display.vga_rows()[11],
                testing::MatchesRegex(" +5 MB disk free   [0-9]+ MB free / 509 MB init / 512 MB detected"));
    for (int line = 0; line < 16; ++line) ek_kernel_host_log("line");
    EXPECT_EQ(display.vga_rows()[0], std::string(28, ' ') + "EskarnScript v0.4 (Beta)");
}

TEST(Splash, LeavesOutAFigureThatRepeats) {
    const Display display(
        {.screen_width = 0, .edit_context = [](auto& context) { context.detected_memory = 0; }});
    gSplashVisible = true;
    render_ui();
    EXPECT_THAT(display.vga_rows()[11], testing::EndsWith(" MB free / 509 MB detected"));
}

TEST(Splash, ShortensByteCounts) {
    constexpr uint64_t kGiB = 1 << 30;
    const std::pair<uint64_t, const char*> kCases[] = {
        {1023, "1023 B"},
        {1024, "1 KB"},
        {kGiB - 1, "1023 MB"},
        {kGiB + 0x6666666, "1 GB"},
        {kGiB + 0x6666667, "1.1 GB"},
        {10 * kGiB - 1, "9.9 GB"},
        {12 * kGiB + kGiB / 2, "12 GB"},
    };
    for (const auto& [bytes, expected] : kCases) {
        char text[kCompactBytesSize];
        format_compact_bytes(bytes, text);
        EXPECT_STREQ(text, expected);
    }
}

TEST(ProgramConsole, WrapsErasesScrollsAndGivesTheScreenBack) {
    const Display display;
    ek_kernel_program_clear(0, 0, 0x1E);
    ek_kernel_program_write(std::string(81, 'w').append("\n\bab\bc\t\xE9\rA").c_str());
    EXPECT_EQ(display.vga_rows(), between_blanks(0, {std::string(80, 'w'), "w", "Ac\xE9"}));
    EXPECT_EQ(vga_cursor(display), std::pair(2, 1));
    EXPECT_EQ(physical_memory(0xB8000)[1], 0x1E);

    for (int line = 0; line < 24; ++line) ek_kernel_program_putc('\n');
    EXPECT_EQ(display.vga_rows(), between_blanks(0, {"Ac\xE9"}));

    ek_kernel_program_end();
    ek_kernel_program_write("dropped");
    EXPECT_EQ(display.vga_rows(), between_blanks(12, {"  @"}));
}

TEST(ProgramConsole, ReportsSerialBytesAsKeys) {
    Display display({.efi = false});
    display.serial_input = {'a', '\n', 0x7F, 0x1B, 0x01};
    for (int key : {0x0061, 0x1C0D, 0x0E08, 0x011B, 0, 0}) EXPECT_EQ(ek_kernel_program_poll_key_ax(), key);
}

TEST(TextScreen, RepaintsOnlyWhatChangedUntilTheThemeDoes) {
    const Display display(100, 50);
    render_ui();
    EXPECT_EQ(display.pixel(99, 49), kMagenta);
    ek_platform_text_write_at(1, 6, " ", 1, 0xF0);
    std::strcpy(gInputLine, "|");
    render_ui();
    EXPECT_EQ(display.ink(32, 17, kBlack), "...##...");
    EXPECT_EQ(display.pixel(48, 16), kWhite);

    ek_kernel_set_night_mode();
    EXPECT_EQ(display.ink(32, 17, 0x55FFFF), "...##...");
    EXPECT_EQ(display.pixel(48, 16), 0x0000AAu);
}

TEST(TextScreen, ClipsACellAtTheFramebuffersEdge) {
    const Display display(13, 20);
    platform_efi_draw_text_cell(1, 1, 'T', 0x1F);
    EXPECT_EQ(display.ink(5, 17, kWhite), "....####");
    EXPECT_EQ(display.pixel(0, 18) | display.pixel(8, 20), kBlack);
}

TEST(Font, EveryPrintableCharacterLooksDifferentOnceWidened) {
    const Display display;
    PlatformRomFont font;
    ASSERT_TRUE(ek_platform_get_rom_font_8x16(&font));
    std::set<std::string> looks;
    for (int code = ' '; code <= '~'; ++code) {
        EXPECT_TRUE(looks.emplace(font.glyphs + 16 * code, font.glyphs + 16 * (code + 1)).second)
            << char(code);
    }
}

TEST(Font, ABitmapGlyphIsCentredInItsCellIfItFits) {
    const Display display(64, 32);
    const std::vector<uint8_t> solid(48, 0xFF);
    const auto show = [&](uint8_t width, uint8_t height) {
        EXPECT_TRUE(
            bitmap_font_set_data(solid.data(), 2 * height, width, height, 2, '|', 1, nullptr, nullptr));
        textmode_sync_font();
        ek_platform_text_write_at(0, 0, "|", 1, 0x0F);
        return Lines{display.ink(0, 2, kWhite), display.ink(0, 3, kWhite), display.ink(0, 12, kWhite),
                     display.ink(0, 13, kWhite)};
    };
    EXPECT_THAT(show(6, 10), ElementsAre("........", ".######.", ".######.", "........"));
    EXPECT_THAT(show(12, 24), testing::Each("...##..."));
}

TEST(Font, ReachesVgaPlane2) {
    const Display display;
    EXPECT_EQ(physical_memory(0xA0000)[32 * '|' + 1], 0x18);
    using Write = std::pair<uint16_t, uint8_t>;
    EXPECT_THAT(display.port_writes, IsSupersetOf({Write{0x3C5, 4}, Write{0x3C5, 7}, Write{0x3CF, 2}}));
}

}  // namespace
