// The three looks of the shell's screen: text mode, the graphics console, and a prompt band over the canvas.
#include "kernel/core/display/screen.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/surface.h"
#include "kernel/core/display/surface_text.h"
#include "kernel/core/display/text_grid.h"
#include "kernel/core/display/theme.h"
#include "kernel/core/display/upcalls.h"
#include "kernel/core/display/visual_layout.h"
#include "kernel/core/platform/platform.h"
#include "kernel/core/platform/text_screen.h"
#include "runtime/base/cstring.h"
#include "runtime/ek/utility.h"

bool gSplashVisible = true;

namespace {

constexpr uint32_t kBlinkTicks = 9;

constexpr uint32_t kTextMarginColumns = 2;
constexpr int32_t kGraphicsMargin = 24;

constexpr int32_t kBandHeight = 24;
constexpr int32_t kBandTextLeft = 8;
constexpr int32_t kBandTextTop = kSurfaceHeight - kBandHeight;
constexpr int32_t kBandTop = kBandTextTop - 4;

Rgb theme_foreground() {
    return {gThemeForegroundR, gThemeForegroundG, gThemeForegroundB};
}

// The canvas exists only in the framebuffer, so nothing but the band may be presented over it.
void render_prompt_band(bool cursor_on) {
    const char* prompt = current_prompt_line();
    const Rgb ink = theme_foreground();
    surface_fill_rect(&gCompositeSurface, 0, kBandTop, kSurfaceWidth, kBandHeight, 0, 0, 0);
    draw_text(kBandTextLeft, kBandTextTop, prompt, ink.red, ink.green, ink.blue);
    if (cursor_on) draw_cursor_bar(kBandTextLeft + strlen(prompt) * kCellWidth, kBandTextTop, ink);
    ek_platform_text_enable_cursor(false);
    present_surface_rows(kBandTop, kBandHeight);
    forget_presented_page();
}

void render_graphics_console(bool cursor_on) {
    constexpr uint32_t kWrapWidth = (kSurfaceWidth - 2 * kGraphicsMargin) / kCellWidth;
    const VisualLayout& layout = build_visual_layout(kWrapWidth, kPageRows);

    Page page;
    page.style.backdrop = &gBaseSurface;
    page.style.foreground = theme_foreground();
    PageRow* rows = page.rows + centring_offset(kPageRows, layout.count);
    for (size_t i = 0; i < layout.count; ++i) {
        const VisualLine& line = layout.lines[i];
        const int32_t x =
            line.centred ? centring_offset(kSurfaceWidth, line.length * kCellWidth) : kGraphicsMargin;
        rows[i].set_text(x, line.text, line.length);
    }
    if (cursor_on) rows[layout.cursor_row].cursor_x = kGraphicsMargin + layout.cursor_column * kCellWidth;
    ek_platform_text_enable_cursor(false);
    present_page(page);
}

void render_text_mode(bool cursor_on) {
    const uint32_t columns = textmode_columns();
    const uint32_t rows = textmode_rows();
    if (!textmode_prepare_grids(columns, rows)) return;
    const uint32_t margin = columns > 2 * kTextMarginColumns ? kTextMarginColumns : 0;
    const uint32_t width = columns - 2 * margin;
    const VisualLayout& layout = build_visual_layout(width, rows);

    const uint32_t top = centring_offset(rows, layout.count);
    textmode_grid_clear(&gTextModeDesiredGrid);
    for (size_t i = 0; i < layout.count; ++i) {
        const VisualLine& line = layout.lines[i];
        const uint32_t indent = line.centred ? centring_offset(width, line.length) : 0;
        textmode_grid_write_n(top + i, margin + indent, line.text, line.length);
    }
    textmode_present_grid(gTextModeAttribute);

    if (cursor_on) ek_platform_text_set_cursor(top + layout.cursor_row, margin + layout.cursor_column);
    ek_platform_text_enable_cursor(cursor_on);
}

// Both or neither: without them everything is shown in text mode.
void allocate_surfaces() {
    Surface base = {}, composite = {};
    if (surface_allocate(&base) && surface_allocate(&composite)) {
        ek::swap(base, gBaseSurface);
        ek::swap(composite, gCompositeSurface);
    }
    surface_release(&base);
    surface_release(&composite);
}

}  // namespace

void display_initialize() {
    gGraphicsEnabled = false;
    gPixelModeActive = false;
    allocate_surfaces();
    display_fill_theme_surfaces();
    gSplashVisible = true;
    gLogCount = 0;
    gInputLine[0] = '\0';
}

void render_ui() {
    const bool cursor_on = cursor_blink_on();
    bitmap_font_try_autoload();
    if (!gGraphicsEnabled || !gBaseSurface.valid || !gCompositeSurface.valid) {
        render_text_mode(cursor_on);
    } else if (gPixelModeActive) {
        render_prompt_band(cursor_on);
    } else {
        render_graphics_console(cursor_on);
    }
}

void display_invalidate() {
    gTextModeCache.valid = false;
    forget_presented_page();
}

bool cursor_blink_on() {
    return ek_platform_ticks() / kBlinkTicks % 2 == 0;
}
