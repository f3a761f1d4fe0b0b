// Outlines to coverage: 4 x 4 samples in each pixel, filled by the non-zero winding rule.
#pragma once

#include "kernel/media/font/backend.h"
#include "kernel/media/font/outline.h"

namespace ek::font {

// The bitmap has a margin of one pixel around the outline. It is blank when the outline is empty, has failed,
// or is too large to draw.
GlyphBitmap rasterize_outline(const OutlineBuilder& outline, double advance);

// Drops the empty rows and columns around the ink.
void crop_to_ink(GlyphBitmap& glyph);

}  // namespace ek::font
