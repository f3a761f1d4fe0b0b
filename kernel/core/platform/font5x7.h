// The kernel's own font: the printable ASCII characters, 5 pixels wide and 7 high.
#pragma once

#include <stdint.h>

inline constexpr int kFont5x7Width = 5;
inline constexpr int kFont5x7Height = 7;
inline constexpr int kFont5x7FirstCode = ' ';
inline constexpr int kFont5x7GlyphCount = '~' - ' ' + 1;

struct Font5x7 {
    uint8_t glyphs[kFont5x7GlyphCount][kFont5x7Height];  // top row first; bit 4 is the leftmost pixel
};

extern const Font5x7 kPlatformFont5x7;
