// A simulated PC whose display has just been started, and ways to look at its screen.
#pragma once

#include <string>
#include <vector>

#include "kernel/core/display/bitmap_font.h"
#include "kernel/core/display/canvas.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/runes.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/theme.h"
#include "kernel/core/platform/platform.h"
#include "kernel/core/platform/vga_text.h"
#include "tests/host/simulated_pc.h"

using Lines = std::vector<std::string>;

class Display : public host::SimulatedPc {
public:
    // A width of 0 gives the VGA text screen, whose characters are easy to read back.
    explicit Display(uint32_t width = 0, uint32_t height = 0)
        : Display(host::PcOptions{.screen_width = width, .screen_height = height}) {}

    explicit Display(const host::PcOptions& options) : SimulatedPc(options) {
        gSerialReady = true;
        gTextDisplayMode = kTextDisplayLatin;
        gAppConsole.active = false;
        bitmap_font_unload();
        display_initialize();
        display_set_theme(kTextTheme);
        if (options.efi) textmode_sync_font();
        gSplashVisible = false;
    }

    static Lines log() {
        Lines lines;
        for (size_t i = 0; i < gLogCount; ++i)
            lines.emplace_back(console_log_line(i).text, console_log_line(i).length);
        return lines;
    }

    // Without the blanks at their ends.
    static Lines vga_rows() {
        Lines rows(kVgaRows);
        const uint8_t* cell = physical_memory(0xB8000);
        for (std::string& row : rows) {
            for (uint32_t column = 0; column < kVgaColumns; ++column, cell += 2) row += *cell;
            row.erase(row.find_last_not_of(' ') + 1);
        }
        return rows;
    }

    // '#' for the pixels of an 8-pixel row that have this colour.
    std::string ink(uint32_t x, uint32_t y, uint32_t colour) const {
        std::string row;
        for (uint32_t i = 0; i < 8; ++i) row += pixel(x + i, y) == colour ? '#' : '.';
        return row;
    }
};
