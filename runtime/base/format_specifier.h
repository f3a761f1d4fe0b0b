// Formats one value under one printf specifier ("%-8.2f"), for the scripts' string.format.
//
// Unlike snprintf, which serves the system's own texts, this honours flags, width and precision by the
// standard rules and writes exact decimal digits. Length letters have no effect and '*' is not supported.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"

namespace ek {

inline constexpr int kMaxFormatWidth = 4096;  // and precision

// The number of bytes of the specifier that `text` begins with, from its '%' through its conversion byte
// (which may be any byte). 0 when the text ends before the conversion.
size_t format_specifier_length(string_view text) noexcept;

// Each appends the formatted value and returns the number of bytes added. The result is negative, and
// nothing is added, when `specifier` is not exactly one specifier with a conversion for that kind of
// value, or when its width or precision is above kMaxFormatWidth.
int format_specifier(string& out, string_view specifier, int32_t value);     // c d i o u x X
int format_specifier(string& out, string_view specifier, double value);      // e E f F g G
int format_specifier(string& out, string_view specifier, string_view text);  // s

// What the conversion q writes: the text in double quotes, with \t \n \r \" and \\ escaped.
void append_quoted(string& out, string_view text);

}  // namespace ek
