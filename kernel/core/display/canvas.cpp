// The canvas's mapping onto the framebuffer, its colour depth, and the switches between text and graphics.
#include "kernel/core/display/canvas.h"

#include "kernel/core/display/glyphs.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/theme.h"
#include "kernel/core/display/truecolor.h"
#include "kernel/core/platform/platform.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

bool gGraphicsEnabled;
bool gPixelModeActive;
uint32_t gGraphicsCanvasWidth;
uint32_t gGraphicsCanvasHeight;
uint32_t gGraphicsCanvasColorDepth = 32;
uint32_t* gGraphicsCanvasMapX;
uint32_t* gGraphicsCanvasMapY;

namespace {

// The highest level of each channel at the depths that have fewer than 256.
constexpr struct {
    uint32_t depth;
    uint8_t red, green, blue;
} kReducedDepths[] = {{8, 7, 7, 3}, {15, 31, 31, 31}, {16, 31, 63, 31}};

uint8_t nearest_level(uint8_t value, uint32_t highest) {
    const uint32_t level = (value * highest + 127) / 255;
    return (255 * level + highest / 2) / highest;
}

uint32_t* make_axis_mapping(uint32_t framebuffer_size, uint32_t canvas_size) {
    const uint64_t bytes = (uint64_t{canvas_size} + 1) * sizeof(uint32_t);
    auto* table = bytes == static_cast<size_t>(bytes) ? static_cast<uint32_t*>(malloc(bytes)) : nullptr;
    if (table) graphics_build_axis_mapping(framebuffer_size, canvas_size, table);
    return table;
}

void fill_framebuffer(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t colour) {
    const uint32_t size = graphics_framebuffer_bytes_per_pixel();
    for (uint32_t y = top; y < bottom; ++y) {
        write_truecolor_run(graphics_framebuffer_row(y) + size_t{left} * size, colour, size, right - left);
    }
}

bool switch_platform_to_text() {
    gGraphicsEnabled = false;
    gPixelModeActive = false;
    display_invalidate();
    return ek_platform_enter_text_mode() != 0;
}

void discard_canvas() {
    gGraphicsCanvasWidth = 0;
    gGraphicsCanvasHeight = 0;
    graphics_release_canvas_mapping();
}

}  // namespace

bool graphics_framebuffer_ready() {
    return gGraphicsEnabled && ek_platform_framebuffer_ready();
}

bool graphics_canvas_active() {
    return gPixelModeActive && graphics_framebuffer_ready() && gGraphicsCanvasWidth != 0 &&
           gGraphicsCanvasHeight != 0;
}

bool graphics_build_axis_mapping(uint32_t framebuffer_size, uint32_t canvas_size, uint32_t* table) {
    if (framebuffer_size == 0) return false;
    for (uint32_t i = 0; i < canvas_size; ++i) table[i] = uint64_t{i} * framebuffer_size / canvas_size;
    table[canvas_size] = framebuffer_size;
    return true;
}

bool graphics_rebuild_canvas_mapping(uint32_t width, uint32_t height) {
    if (!graphics_framebuffer_ready() || width == 0 || height == 0) return false;
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    uint32_t* columns = make_axis_mapping(screen.width, width);
    uint32_t* rows = columns ? make_axis_mapping(screen.height, height) : nullptr;
    if (!rows) {
        free(columns);
        return false;
    }
    graphics_release_canvas_mapping();
    gGraphicsCanvasMapX = columns;
    gGraphicsCanvasMapY = rows;
    gGraphicsCanvasWidth = width;
    gGraphicsCanvasHeight = height;
    return true;
}

void graphics_release_canvas_mapping() {
    free(gGraphicsCanvasMapX);
    free(gGraphicsCanvasMapY);
    gGraphicsCanvasMapX = nullptr;
    gGraphicsCanvasMapY = nullptr;
}

uint32_t pack_canvas_truecolor(uint8_t red, uint8_t green, uint8_t blue) {
    for (const auto& highest : kReducedDepths) {
        if (highest.depth != gGraphicsCanvasColorDepth) continue;
        return pack_truecolor(nearest_level(red, highest.red), nearest_level(green, highest.green),
                              nearest_level(blue, highest.blue));
    }
    return pack_truecolor(red, green, blue);
}

void graphics_present_canvas_pixel(uint32_t x, uint32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    if (!graphics_canvas_active() || !gGraphicsCanvasMapX) return;
    if (x >= gGraphicsCanvasWidth || y >= gGraphicsCanvasHeight) return;
    // On a canvas finer than the framebuffer a block can be empty; it still gets one pixel.
    const uint32_t left = gGraphicsCanvasMapX[x];
    const uint32_t top = gGraphicsCanvasMapY[y];
    fill_framebuffer(left, top, ek::max(gGraphicsCanvasMapX[x + 1], left + 1),
                     ek::max(gGraphicsCanvasMapY[y + 1], top + 1), pack_canvas_truecolor(red, green, blue));
}

void graphics_fill_canvas_present(uint8_t red, uint8_t green, uint8_t blue) {
    if (!graphics_framebuffer_ready()) return;
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    fill_framebuffer(0, 0, screen.width, screen.height, pack_canvas_truecolor(red, green, blue));
    display_invalidate();
}

bool graphics_restore_text_screen() {
    const bool switched = switch_platform_to_text();
    gAppConsole.active = false;
    display_set_theme(kTextTheme);
    textmode_sync_font();
    render_ui();
    return switched;
}

uint32_t ek_kernel_enter_graphics_mode() {
    if (!graphics_framebuffer_ready()) {
        gGraphicsEnabled = ek_platform_enter_wxga_graphics_mode() && ek_platform_framebuffer_ready();
    }
    if (!gGraphicsEnabled) {
        gPixelModeActive = false;
        return 0;
    }

    gAppConsole.active = false;
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    if (!graphics_rebuild_canvas_mapping(screen.width, screen.height)) {
        switch_platform_to_text();
        discard_canvas();
        return 0;
    }
    gGraphicsCanvasColorDepth = screen.bits_per_pixel;
    display_set_theme(kGraphicsTheme);
    gPixelModeActive = true;
    graphics_fill_canvas_present(gThemeBackgroundR, gThemeBackgroundG, gThemeBackgroundB);
    return 1;
}

uint32_t ek_kernel_enter_text_mode() {
    discard_canvas();
    graphics_restore_text_screen();
    return 1;
}
