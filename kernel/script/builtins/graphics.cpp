// Builtins for the graphics canvas. Of each colour channel only the low eight bits count.
#include "kernel/core/display/canvas.h"
#include "kernel/core/display/colour.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/table.h"

namespace {

bool graphics_make_status(EsCall& call) {
    EsValue& status = call.result;
    const bool is_built = es_make_table(status) &&
                          es_table_set_bool_field(status, "graphicsEnabled", gGraphicsEnabled) &&
                          es_table_set_bool_field(status, "pixelModeActive", gPixelModeActive) &&
                          es_add_framebuffer_fields(status, *ek_platform_framebuffer()) &&
                          es_table_set_uint32_field(status, "surfaceWidth", gGraphicsCanvasWidth) &&
                          es_table_set_uint32_field(status, "surfaceHeight", gGraphicsCanvasHeight) &&
                          es_table_set_uint32_field(status, "surfaceColorDepth", gGraphicsCanvasColorDepth);
    return is_built || call.out_of_memory("building graphics status");
}

bool es_require_graphics_canvas(const EsCall& call) {
    return graphics_canvas_active() || call.fail("graphics mode inactive");
}

bool expect_colour(const EsCall& call, Rgb& colour) {
    uint32_t channels[3];
    if (!es_expect_uint32_args(call, 0, channels)) return false;
    colour = {static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
              static_cast<uint8_t>(channels[2])};
    return true;
}

// A line's course along one axis.
struct LineAxis {
    int64_t from;
    int64_t to;
    int64_t canvas_size;

    uint64_t length() const { return static_cast<uint64_t>(to > from ? to - from : from - to); }
    uint64_t steps_to(int64_t place) const {
        return static_cast<uint64_t>(to > from ? place - from : from - place);
    }
    int64_t after(uint64_t steps) const {
        return to > from ? from + static_cast<int64_t>(steps) : from - static_cast<int64_t>(steps);
    }
};

// One point for each place along the longer axis, at the nearest place across it (halves go back towards the
// start). Every point is computed by itself, so the part of a line outside the canvas costs nothing.
void draw_line(const LineAxis& x, const LineAxis& y, Rgb colour) {
    const bool is_steep = y.length() > x.length();
    const LineAxis& major = is_steep ? y : x;
    const LineAxis& minor = is_steep ? x : y;
    const uint64_t run = ek::max(major.length(), uint64_t{1});

    const int64_t first = ek::max(ek::min(major.from, major.to), int64_t{0});
    const int64_t last = ek::min(ek::max(major.from, major.to), major.canvas_size - 1);
    for (int64_t along = first; along <= last; ++along) {
        const uint64_t rise = major.steps_to(along) * minor.length();
        const int64_t across = minor.after(rise / run + (2 * (rise % run) > run ? 1 : 0));
        if (across < 0 || across >= minor.canvas_size) continue;
        graphics_present_canvas_pixel(static_cast<uint32_t>(is_steep ? across : along),
                                      static_cast<uint32_t>(is_steep ? along : across), colour.red,
                                      colour.green, colour.blue);
    }
}

}  // namespace

bool es_add_framebuffer_fields(const EsValue& status, const PlatformFramebuffer& framebuffer) {
    const ek::pair<const char*, uint32_t> fields[] = {
        {"framebufferPhysical", static_cast<uint32_t>(framebuffer.address)},
        {"framebufferPhysicalHigh", static_cast<uint32_t>(framebuffer.address >> 32)},
        {"framebufferPitch", framebuffer.pitch},
        {"framebufferWidth", framebuffer.width},
        {"framebufferHeight", framebuffer.height},
        {"framebufferBpp", framebuffer.bits_per_pixel},
        {"redMask", framebuffer.red_size},
        {"redShift", framebuffer.red_position},
        {"greenMask", framebuffer.green_size},
        {"greenShift", framebuffer.green_position},
        {"blueMask", framebuffer.blue_size},
        {"blueShift", framebuffer.blue_position},
    };
    for (const auto& [key, number] : fields) {
        if (!es_table_set_uint32_field(status, key, number)) return false;
    }
    return true;
}

bool es_builtin_graphics_enter(EsCall& call) {
    if (!es_require_argc(call, 0)) return false;
    return ek_kernel_enter_graphics_mode() ? graphics_make_status(call)
                                           : call.fail("graphics mode unavailable");
}

bool es_builtin_graphics_leave(EsCall& call) {
    if (!es_require_argc(call, 0)) return false;
    ek_kernel_enter_text_mode();
    return call.give(es_make_bool(true));
}

bool es_builtin_graphics_info(EsCall& call) {
    return es_require_argc(call, 0) && graphics_make_status(call);
}

bool es_builtin_graphics_resize(EsCall& call) {
    uint32_t size[2];
    if (!es_require_argc(call, 2) || !es_expect_uint32_args(call, 0, size) ||
        !es_require_graphics_canvas(call))
        return false;
    const auto [width, height] = size;
    if (width == 0 || height == 0) return call.fail("graphicsResize expects width and height > 0");
    if (!graphics_rebuild_canvas_mapping(width, height))
        return call.fail("graphicsResize could not build the canvas mapper");
    return graphics_make_status(call);
}

bool es_builtin_graphics_fill(EsCall& call) {
    Rgb colour;
    if (!es_require_argc(call, 3) || !expect_colour(call, colour) || !es_require_graphics_canvas(call))
        return false;
    graphics_fill_canvas_present(colour.red, colour.green, colour.blue);
    return call.give(es_make_bool(true));
}

bool es_builtin_graphics_line(EsCall& call) {
    Rgb colour;
    int32_t ends[4];
    if (!es_require_argc(call, 7) || !expect_colour(call, colour)) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!es_expect_int_arg(call, 3 + i, ends[i])) return false;
    }
    if (!es_require_graphics_canvas(call)) return false;
    const auto [x0, y0, x1, y1] = ends;
    draw_line({x0, x1, gGraphicsCanvasWidth}, {y0, y1, gGraphicsCanvasHeight}, colour);
    return call.give(es_make_bool(true));
}

bool es_builtin_pixel(EsCall& call) {
    Rgb colour;
    uint32_t point[2];
    if (!es_require_argc(call, 5) || !expect_colour(call, colour) || !es_expect_uint32_args(call, 3, point))
        return false;
    if (!es_require_graphics_canvas(call)) return false;
    const auto [x, y] = point;
    if (x >= gGraphicsCanvasWidth || y >= gGraphicsCanvasHeight)
        return call.fail("pixel outside graphics canvas");
    graphics_present_canvas_pixel(x, y, colour.red, colour.green, colour.blue);
    return call.give(es_make_bool(true));
}

bool es_builtin_graphics_color_depth(EsCall& call) {
    if (call.argc() != 0) {
        uint32_t bits;
        if (!es_require_argc(call, 1) || !es_expect_uint32_arg(call, 0, bits)) return false;
        if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
            return call.fail("graphicsColorDepth expects 8, 15, 16, 24, or 32");
        }
        gGraphicsCanvasColorDepth = bits;
    }
    return call.give(es_make_count(gGraphicsCanvasColorDepth));
}

bool es_builtin_graphics_wait(EsCall& call) {
    uint32_t milliseconds;
    if (!es_require_argc(call, 1) || !es_expect_uint32_arg(call, 0, milliseconds)) return false;
    if (!es_require_graphics_canvas(call)) return false;
    graphics_wait_ms(milliseconds);
    return call.give(es_make_bool(true));
}
