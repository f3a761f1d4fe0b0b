// The console's colours: two RGB values for graphics mode and an attribute for text mode.
#pragma once

#include <stdint.h>

struct Theme {
    uint32_t background;  // 0xRRGGBB
    uint32_t foreground;
    uint8_t attribute;
};

inline constexpr Theme kTextTheme = {0xFF00FF, 0x000000, 0x50};
inline constexpr Theme kNightTheme = {0x0000AA, 0x55FFFF, 0x1B};
inline constexpr Theme kGraphicsTheme = {0x000000, 0xFFFFFF, 0x0F};

extern uint8_t gThemeBackgroundR, gThemeBackgroundG, gThemeBackgroundB;
extern uint8_t gThemeForegroundR, gThemeForegroundG, gThemeForegroundB;
extern uint8_t gTextModeAttribute;

// Fills both surfaces with the background; the next redraw repaints everything.
void display_fill_theme_surfaces();

// Also leaves pixel mode. Does not redraw.
void display_set_theme(uint32_t background, uint32_t foreground, uint8_t attribute);
void display_set_theme(const Theme& theme);

// Program API: set the theme and redraw.
uint32_t ek_kernel_set_theme(uint32_t background, uint32_t foreground, uint32_t attribute);
uint32_t ek_kernel_set_night_mode();
