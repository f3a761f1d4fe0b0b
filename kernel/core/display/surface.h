// The 640x480 surfaces on which graphics mode composes its text, and their scaling onto the framebuffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr int32_t kSurfaceWidth = 640;
inline constexpr int32_t kSurfaceHeight = 480;

struct Surface {
    uint32_t width;
    uint32_t height;
    uint32_t* pixels;  // in memory order red, green, blue, alpha
    bool valid;

    uint32_t* row(uint32_t y) const { return pixels + size_t{y} * width; }
};

struct Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// What is left of `room` on either side of something centred in it.
constexpr uint32_t centring_offset(uint32_t room, uint32_t size) {
    return room > size ? (room - size) / 2 : 0;
}

extern Surface gBaseSurface;       // what lies behind the text
extern Surface gCompositeSurface;  // what is shown

// On failure the surface is left as it was.
bool surface_allocate(Surface* surface);
void surface_release(Surface* surface);

// Rectangles are clipped to the surface.
void surface_fill(Surface* surface, uint8_t red, uint8_t green, uint8_t blue);
void surface_fill_rect(Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red,
                       uint8_t green, uint8_t blue);
void surface_copy_rect(Surface* target, const Surface& source, Rect area);

// Scales the composite surface onto the framebuffer, centred between black borders.
void present_surface();

// The same for one part of the surface; the rest of the framebuffer is left alone.
void present_surface_rect(Rect area);

// The same for whole rows of the surface, with the borders beside them.
void present_surface_rows(int32_t top, int32_t height);
