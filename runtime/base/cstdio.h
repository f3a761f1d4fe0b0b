// Formatting of the system's own texts.
//
// Conversions: d i I u x X p c s f and %%. Widths, precisions and length letters are read and
// ignored, integers are always taken as 32 bits, and anything else prints "?". `ek::Digits` writes
// wider or padded numbers.
#pragma once

#include <stdarg.h>

#include "runtime/base/language.h"

namespace ek {
inline namespace libc {

// Both return the length that the whole text would have.
int vsnprintf(char* buffer, size_t capacity, const char* format, va_list arguments) noexcept;
[[gnu::format(printf, 3, 4)]] int snprintf(char* buffer, size_t capacity, const char* format, ...) noexcept;

}  // namespace libc
}  // namespace ek
