// Rune display: Latin text rewritten into the codes 0x80 to 0xB9, which a rune bitmap font draws.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr uint32_t kTextDisplayLatin = 0;
inline constexpr uint32_t kTextDisplayRunes = 1;

// With the kTextDisplayRunes bit set, lines are translated as they enter the console log.
extern uint32_t gTextDisplayMode;

// Hands out a NUL-terminated translation that the caller frees. False when memory runs out.
bool text_translate_for_output_n(const char* text, size_t length, char** out_text, size_t* out_length);
