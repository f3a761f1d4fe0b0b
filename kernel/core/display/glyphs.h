// Which glyph a character gets, from the bitmap font or else the ROM font, and the two ways of showing it:
// in the text screen's font plane, or drawn onto the composite surface.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Copies the platform's font, before any font plane replaces it. Only the first call tries.
bool ensure_rom_font();

// Makes the next redraw show the current bitmap font.
void textmode_sync_font();

// Draws each character stretched to an 8x16 cell, with a transparent background.
void draw_text_n(int32_t x, int32_t y, const char* text, size_t length, uint8_t red, uint8_t green,
                 uint8_t blue);
void draw_text(int32_t x, int32_t y, const char* text, uint8_t red, uint8_t green, uint8_t blue);
