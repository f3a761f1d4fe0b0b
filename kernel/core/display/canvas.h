// Graphics mode and its canvas: a grid of any size whose pixels map to blocks of the framebuffer.
//
// The canvas has no memory of its own; what is drawn goes straight to the framebuffer.
#pragma once

#include <stdint.h>

extern bool gGraphicsEnabled;  // the framebuffer is used for graphics, not as a text screen
extern bool gPixelModeActive;  // the screen shows the canvas, not the console

extern uint32_t gGraphicsCanvasWidth;  // 0 without a canvas
extern uint32_t gGraphicsCanvasHeight;
extern uint32_t gGraphicsCanvasColorDepth;  // 8, 15, 16, 24 or 32

// Canvas column x covers the framebuffer columns from MapX[x] up to MapX[x + 1]; rows likewise.
extern uint32_t* gGraphicsCanvasMapX;
extern uint32_t* gGraphicsCanvasMapY;

bool graphics_framebuffer_ready();
bool graphics_canvas_active();

// Fills `table`, which has canvas_size + 1 entries.
bool graphics_build_axis_mapping(uint32_t framebuffer_size, uint32_t canvas_size, uint32_t* table);

// Gives the canvas a new size. On failure the old canvas stays.
bool graphics_rebuild_canvas_mapping(uint32_t width, uint32_t height);
void graphics_release_canvas_mapping();

// Reduces a colour to the canvas depth and packs it for the framebuffer.
uint32_t pack_canvas_truecolor(uint8_t red, uint8_t green, uint8_t blue);

// Pixels outside the canvas are dropped.
void graphics_present_canvas_pixel(uint32_t x, uint32_t y, uint8_t red, uint8_t green, uint8_t blue);
void graphics_fill_canvas_present(uint8_t red, uint8_t green, uint8_t blue);

// Switches the platform to text, restores the text theme and redraws, but keeps the canvas size and mapping.
// Returns whether the platform made the switch.
bool graphics_restore_text_screen();

// Program API. Entering graphics mode gives 0 on a machine without a framebuffer.
uint32_t ek_kernel_enter_graphics_mode();
uint32_t ek_kernel_enter_text_mode();
