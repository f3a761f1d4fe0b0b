// EBF1 files: a 12-byte header and the rows of a bitmap font for the console.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/core/display/bitmap_font.h"

// Loaded by the first redraw after each mount, when the volume has it.
inline constexpr char kDefaultBitmapFontPath[] = "/bitmap-font.ebf";

// Makes the asset the current font. On failure `error` (kBitmapFontErrorSize bytes) says why.
bool bitmap_font_load_asset_bytes(const uint8_t* data, size_t size, const char* name, char* error);
