// The current theme.
#include "kernel/core/display/theme.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/colour.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/surface.h"

uint8_t gThemeBackgroundR = Rgb::from_hex(kTextTheme.background).red;
uint8_t gThemeBackgroundG = Rgb::from_hex(kTextTheme.background).green;
uint8_t gThemeBackgroundB = Rgb::from_hex(kTextTheme.background).blue;
uint8_t gThemeForegroundR = Rgb::from_hex(kTextTheme.foreground).red;
uint8_t gThemeForegroundG = Rgb::from_hex(kTextTheme.foreground).green;
uint8_t gThemeForegroundB = Rgb::from_hex(kTextTheme.foreground).blue;
uint8_t gTextModeAttribute = kTextTheme.attribute;

namespace {

void split_colour(uint32_t hex, uint8_t& red, uint8_t& green, uint8_t& blue) {
    const Rgb colour = Rgb::from_hex(hex);
    red = colour.red;
    green = colour.green;
    blue = colour.blue;
}

}  // namespace

void display_fill_theme_surfaces() {
    surface_fill(&gBaseSurface, gThemeBackgroundR, gThemeBackgroundG, gThemeBackgroundB);
    surface_fill(&gCompositeSurface, gThemeBackgroundR, gThemeBackgroundG, gThemeBackgroundB);
    display_invalidate();
}

void display_set_theme(uint32_t background, uint32_t foreground, uint8_t attribute) {
    gPixelModeActive = false;
    split_colour(background, gThemeBackgroundR, gThemeBackgroundG, gThemeBackgroundB);
    split_colour(foreground, gThemeForegroundR, gThemeForegroundG, gThemeForegroundB);
    gTextModeAttribute = attribute;
    display_fill_theme_surfaces();
}

void display_set_theme(const Theme& theme) {
    display_set_theme(theme.background, theme.foreground, theme.attribute);
}

uint32_t ek_kernel_set_theme(uint32_t background, uint32_t foreground, uint32_t attribute) {
    display_set_theme(background, foreground, attribute & 0xFF);
    render_ui();
    return 1;
}

uint32_t ek_kernel_set_night_mode() {
    return ek_kernel_set_theme(kNightTheme.background, kNightTheme.foreground, kNightTheme.attribute);
}
