// Two pictures that test the platform's graphics switch by itself, without the canvas. Both end in text mode.
#include "kernel/core/display/canvas.h"
#include "kernel/core/display/colour.h"
#include "kernel/core/display/truecolor.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/random.h"
#include "kernel/script/table.h"

namespace {

constexpr uint32_t kProbeMilliseconds = 1000;
constexpr uint32_t kProbeFrameWidth = 8;
constexpr uint32_t kDemoMilliseconds = 5000;
constexpr uint32_t kDemoBoxSize = 100;
constexpr uint32_t kDemoSeed = 0x51F15EED;

// Callers put their own default in `milliseconds` before the call, which stands when the script
// gives no argument.
bool expect_duration(const EsCall& call, uint32_t& milliseconds) {
    if (call.argc() > 1) return call.fail("%s expects [milliseconds]", call.name);
    return es_optional_uint32_arg(call, 0, milliseconds);
}

// Needed after a switch that reports success too, because the pixel writers also depend on a
// supported depth.
bool is_drawable(const PlatformFramebuffer& screen) {
    return ek_platform_framebuffer_ready() && ek_platform_framebuffer_bpp_supported(screen.bits_per_pixel);
}

// A red, a green and a blue band under a white frame and cross.
void draw_probe(const PlatformFramebuffer& screen) {
    // On a screen of fewer than three rows the division gives 0, and the maximum of 1 keeps `y /
    // band_height` from dividing by zero.
    const uint32_t band_height = ek::max(screen.height / 3, uint32_t{1});
    auto is_on_frame = [](uint32_t place, uint32_t size) {
        // The width is added to `place`, not taken from `size`, because an unsigned `size` below 8
        // would wrap. For a size of 1280 the frame covers 0 to 7 and 1272 to 1279.
        return place < kProbeFrameWidth || place + kProbeFrameWidth >= size;
    };
    for (uint32_t y = 0; y < screen.height; ++y) {
        // Rows left over by the division join the last band. With 800 rows a band is 266 high, so
        // rows 798 and 799 give 3 and are held to 2.
        const uint32_t band = ek::min(y / band_height, uint32_t{2});
        for (uint32_t x = 0; x < screen.width; ++x) {
            const bool is_white = is_on_frame(x, screen.width) || is_on_frame(y, screen.height) || x == y ||
                                  x + y == screen.width - 1;
            // Each channel is lit in its own band, so band 1 gives 0, 255, 0, while a white pixel
            // lights all three.
            auto channel = [&](uint32_t own_band) -> uint8_t {
                return is_white || band == own_band ? 255 : 0;
            };
            graphics_write_framebuffer_pixel(x, y, channel(0), channel(1), channel(2));
        }
    }
}

// A red box of noise in the middle of a black screen.
void draw_demo(const PlatformFramebuffer& screen) {
    for (uint32_t y = 0; y < screen.height; ++y)
        clear_framebuffer_bytes(graphics_framebuffer_row(y), screen.pitch);

    // Shifts bind tighter than `^`, so the low 16 bits of the tick count land in the upper half
    // and the noise differs between runs.
    uint32_t state = ek_platform_ticks() << 16 ^ screen.height ^ screen.width << 8 ^ kDemoSeed;
    auto noise = [&] { return static_cast<uint8_t>(es_advance_random(state) >> 16); };
    // Limiting the box to the screen also keeps the unsigned subtractions that centre it from
    // wrapping. A width of 1280 puts its left edge at 590.
    const uint32_t width = ek::min(screen.width, kDemoBoxSize);
    const uint32_t height = ek::min(screen.height, kDemoBoxSize);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool is_outline = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // Outline pixels take nothing from the generator; an inner pixel advances it three
            // times, in the order red, green, blue.
            const Rgb colour = is_outline ? Rgb{255, 0, 0} : Rgb{noise(), noise(), noise()};
            graphics_write_framebuffer_pixel((screen.width - width) / 2 + x, (screen.height - height) / 2 + y,
                                             colour.red, colour.green, colour.blue);
        }
    }
}

}  // namespace

// A mode that cannot be entered is no script error here: it shows in the fields of the result.
// Only a bad argument or lack of memory fails the call.
bool es_builtin_graphics_probe(EsCall& call) {
    uint32_t milliseconds = kProbeMilliseconds;
    if (!expect_duration(call, milliseconds)) return false;

    const bool has_switched = ek_platform_enter_wxga_graphics_mode() != 0;
    const PlatformFramebuffer screen = *ek_platform_framebuffer();  // text mode will clear the record
    const bool is_ready = has_switched && is_drawable(screen);
    if (is_ready) {
        draw_probe(screen);
        graphics_wait_ms(milliseconds);
    }
    // Runs even when the switch failed, and before the table is built, so that running out of
    // memory there cannot skip it.
    const bool is_restored = graphics_restore_text_screen();

    EsValue& status = call.result;
    const bool is_built = es_make_table(status) &&
                          es_table_set_bool_field(status, "switchOk", has_switched) &&
                          es_table_set_bool_field(status, "framebufferReady", is_ready) &&
                          es_table_set_bool_field(status, "restoreOk", is_restored) &&
                          es_add_framebuffer_fields(status, screen);
    return is_built || call.out_of_memory("building graphics probe status");
}

// Unlike the probe, this fails the call when graphics cannot be used, after asking for text mode
// again. The result is whether text mode came back.
bool es_builtin_graphics_demo_native(EsCall& call) {
    uint32_t milliseconds = kDemoMilliseconds;
    if (!expect_duration(call, milliseconds)) return false;
    if (!ek_platform_enter_wxga_graphics_mode() || !is_drawable(*ek_platform_framebuffer())) {
        graphics_restore_text_screen();
        return call.fail("graphics mode unavailable");
    }
    draw_demo(*ek_platform_framebuffer());
    graphics_wait_ms(milliseconds);
    return call.give(es_make_bool(graphics_restore_text_screen()));
}
