// Colours in the framebuffer's own pixel format, and single pixels at framebuffer coordinates.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Rescales an 8-bit channel to `bits` bits.
uint32_t expand_channel(uint8_t value, uint32_t bits);

uint32_t pack_truecolor_with_layout(uint8_t red, uint8_t green, uint8_t blue, uint32_t red_size,
                                    uint32_t red_position, uint32_t green_size, uint32_t green_position,
                                    uint32_t blue_size, uint32_t blue_position);

// Packs for the platform's framebuffer record.
uint32_t pack_truecolor(uint8_t red, uint8_t green, uint8_t blue);

uint32_t graphics_framebuffer_bytes_per_pixel();

// The first byte of framebuffer row `y`, which must exist.
uint8_t* graphics_framebuffer_row(uint32_t y);

// Stores the low `size` bytes of a packed colour, once or `count` times in a row.
void write_truecolor_pixel(uint8_t* destination, uint32_t value, uint32_t size);
void write_truecolor_run(uint8_t* destination, uint32_t value, uint32_t size, uint32_t count);

void clear_framebuffer_bytes(uint8_t* row, size_t size);

// Does nothing outside the framebuffer, or without one.
void graphics_write_framebuffer_pixel(uint32_t x, uint32_t y, uint8_t red, uint8_t green, uint8_t blue);
