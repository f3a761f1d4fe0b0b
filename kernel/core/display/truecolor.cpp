// Packing colours for the framebuffer and storing them in it.
#include "kernel/core/display/truecolor.h"

#include "kernel/core/platform/platform.h"
#include "runtime/base/memory.h"

namespace {

uint32_t place_channel(uint8_t value, uint32_t size, uint32_t position) {
    return position < 32 ? expand_channel(value, size) << position : 0;
}

}  // namespace

uint32_t expand_channel(uint8_t value, uint32_t bits) {
    if (bits >= 8) return uint32_t{value} << (bits - 8);
    return (value * ((1u << bits) - 1) + 127) / 255;
}

uint32_t pack_truecolor_with_layout(uint8_t red, uint8_t green, uint8_t blue, uint32_t red_size,
                                    uint32_t red_position, uint32_t green_size, uint32_t green_position,
                                    uint32_t blue_size, uint32_t blue_position) {
    return place_channel(red, red_size, red_position) | place_channel(green, green_size, green_position) |
           place_channel(blue, blue_size, blue_position);
}

uint32_t pack_truecolor(uint8_t red, uint8_t green, uint8_t blue) {
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    if (screen.red_size != 0 && screen.green_size != 0 && screen.blue_size != 0) {
        return pack_truecolor_with_layout(red, green, blue, screen.red_size, screen.red_position,
                                          screen.green_size, screen.green_position, screen.blue_size,
                                          screen.blue_position);
    }
    switch (screen.bits_per_pixel) {
        case 15: return pack_truecolor_with_layout(red, green, blue, 5, 10, 5, 5, 5, 0);
        case 16: return pack_truecolor_with_layout(red, green, blue, 5, 11, 6, 5, 5, 0);
        case 24:
        case 32: return pack_truecolor_with_layout(red, green, blue, 8, 16, 8, 8, 8, 0);
        default: return 0;
    }
}

uint32_t graphics_framebuffer_bytes_per_pixel() {
    return ek_platform_framebuffer_bytes_per_pixel();
}

uint8_t* graphics_framebuffer_row(uint32_t y) {
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    return physical_memory(screen.address + uint64_t{y} * screen.pitch);
}

void write_truecolor_pixel(uint8_t* destination, uint32_t value, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i, value >>= 8) destination[i] = value;
}

void write_truecolor_run(uint8_t* destination, uint32_t value, uint32_t size, uint32_t count) {
    if (size == sizeof value) {
        for (size_t i = 0; i < count; ++i)
            __builtin_memcpy(destination + i * sizeof value, &value, sizeof value);
    } else {
        for (size_t i = 0; i < count; ++i) write_truecolor_pixel(destination + i * size, value, size);
    }
}

void clear_framebuffer_bytes(uint8_t* row, size_t size) {
    if (row) memset(row, 0, size);
}

void graphics_write_framebuffer_pixel(uint32_t x, uint32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    const PlatformFramebuffer& screen = *ek_platform_framebuffer();
    if (!ek_platform_framebuffer_ready() || x >= screen.width || y >= screen.height) return;
    const uint32_t size = graphics_framebuffer_bytes_per_pixel();
    write_truecolor_pixel(graphics_framebuffer_row(y) + size_t{x} * size, pack_truecolor(red, green, blue),
                          size);
}
