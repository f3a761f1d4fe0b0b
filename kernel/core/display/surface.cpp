// Filling surfaces, and scaling the composite one onto the framebuffer by nearest neighbour.
#include "kernel/core/display/surface.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/truecolor.h"
#include "kernel/core/platform/platform.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

Surface gBaseSurface;
Surface gCompositeSurface;

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

Rect clip(const Surface& surface, Rect area) {
    if (!surface.valid) return {};
    const int32_t left = ek::max(area.x, 0);
    const int32_t top = ek::max(area.y, 0);
    const int64_t right = ek::min<int64_t>(int64_t{area.x} + area.width, surface.width);
    const int64_t bottom = ek::min<int64_t>(int64_t{area.y} + area.height, surface.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

// How one axis of the surface is spread over the framebuffer.
struct AxisScale {
    uint32_t surface_size;
    uint32_t border;
    uint32_t scaled_size;

    // The first framebuffer coordinate that shows this surface coordinate or a later one.
    uint32_t start_of(uint32_t coordinate) const {
        return border + (coordinate * scaled_size + surface_size - 1) / surface_size;
    }
};

struct Placement {
    AxisScale x;
    AxisScale y;
};

// The largest picture of the surface's proportions, in the middle of the screen.
Placement place_on_screen() {
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    const Surface& surface = gCompositeSurface;
    uint32_t width = screen.width;
    uint32_t height = screen.width * surface.height / surface.width;
    if (height > screen.height) {
        height = screen.height;
        width = surface.width * screen.height / surface.height;
    }
    return {{surface.width, centring_offset(screen.width, width), width},
            {surface.height, centring_offset(screen.height, height), height}};
}

bool can_present() {
    return gCompositeSurface.valid && graphics_framebuffer_ready();
}

// A console is mostly long runs of two colours, so each run is packed once and written as a block.
void present_row(const Placement& placement, uint32_t y, uint32_t left, uint32_t right) {
    const uint32_t* pixels = gCompositeSurface.row(y);
    const uint32_t size = graphics_framebuffer_bytes_per_pixel();
    const uint32_t top = placement.y.start_of(y);
    const uint32_t bottom = placement.y.start_of(y + 1);
    for (uint32_t x = left; x < right;) {
        const uint32_t pixel = pixels[x];
        const uint32_t start = placement.x.start_of(x);
        while (x < right && pixels[x] == pixel) ++x;
        const uint32_t count = placement.x.start_of(x) - start;
        const uint32_t colour = pack_canvas_truecolor(pixel, pixel >> 8, pixel >> 16);
        for (uint32_t line = top; line < bottom; ++line) {
            write_truecolor_run(graphics_framebuffer_row(line) + start * size, colour, size, count);
        }
    }
}

void clear_lines(uint32_t top, uint32_t bottom, uint32_t first_byte, uint32_t end_byte) {
    for (uint32_t line = top; line < bottom; ++line) {
        clear_framebuffer_bytes(graphics_framebuffer_row(line) + first_byte, end_byte - first_byte);
    }
}

}  // namespace

bool surface_allocate(Surface* surface) {
    constexpr size_t kSize = size_t{kSurfaceWidth} * kSurfaceHeight * sizeof *surface->pixels;
    auto* pixels = static_cast<uint32_t*>(malloc(kSize));
    if (!pixels) return false;
    memset(pixels, 0, kSize);
    surface_release(surface);
    *surface = {kSurfaceWidth, kSurfaceHeight, pixels, true};
    return true;
}

void surface_release(Surface* surface) {
    free(surface->pixels);
    *surface = {};
}

void surface_fill(Surface* surface, uint8_t red, uint8_t green, uint8_t blue) {
    surface_fill_rect(surface, 0, 0, surface->width, surface->height, red, green, blue);
}

void surface_fill_rect(Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                       uint8_t green, uint8_t blue) {
    const Rect area = clip(*surface, {x, y, width, height});
    const uint32_t pixel = kOpaque | blue << 16 | green << 8 | red;
    for (int32_t row = 0; row < area.height; ++row) {
        uint32_t* pixels = surface->row(area.y + row) + area.x;
        for (int32_t column = 0; column < area.width; ++column) pixels[column] = pixel;
    }
}

void surface_copy_rect(Surface* target, const Surface& source, Rect area) {
    area = clip(*target, clip(source, area));
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        memcpy(target->row(y) + area.x, source.row(y) + area.x, area.width * sizeof *source.pixels);
    }
}

void present_surface_rect(Rect area) {
    if (!can_present()) return;
    area = clip(gCompositeSurface, area);
    const Placement placement = place_on_screen();
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        present_row(placement, y, area.x, area.x + area.width);
    }
}

void present_surface_rows(int32_t top, int32_t height) {
    if (!can_present()) return;
    const Rect area = clip(gCompositeSurface, {0, top, kSurfaceWidth, height});
    const auto [across, down] = place_on_screen();
    const uint32_t size = graphics_framebuffer_bytes_per_pixel();
    const uint32_t first_line = down.start_of(area.y);
    const uint32_t end_line = down.start_of(area.y + area.height);
    clear_lines(first_line, end_line, 0, across.border * size);
    clear_lines(first_line, end_line, (across.border + across.scaled_size) * size,
                ek_platform_framebuffer()->pitch);
    present_surface_rect(area);
}

void present_surface() {
    if (!can_present()) return;
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    const AxisScale down = place_on_screen().y;
    clear_lines(0, down.border, 0, screen.pitch);
    clear_lines(down.border + down.scaled_size, screen.height, 0, screen.pitch);
    present_surface_rows(0, kSurfaceHeight);
}
