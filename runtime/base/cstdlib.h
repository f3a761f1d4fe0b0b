// Number parsers, the error code, and the standard questions about an environment that is not there.
#pragma once

#include "runtime/base/memory.h"

namespace ek {
inline namespace libc {

// Values of `ek_errno`.
inline constexpr int kErrorNoSuchFile = 2;
inline constexpr int kErrorInputOutput = 5;
inline constexpr int kErrorBadDescriptor = 9;
inline constexpr int kErrorOutOfMemory = 12;
inline constexpr int kErrorPermissionDenied = 13;
inline constexpr int kErrorFileExists = 17;
inline constexpr int kErrorInvalidArgument = 22;

extern int ek_errno;

// All four wrap on overflow. The signed forms then also set `ek_errno`: when the digits exceed 64
// bits or, in base 10, the signed 64-bit range.
long strtol(const char* text, char** end, int base) noexcept;
long long strtoll(const char* text, char** end, int base) noexcept;
unsigned long strtoul(const char* text, char** end, int base) noexcept;
unsigned long long strtoull(const char* text, char** end, int base) noexcept;

// Decimal notation only: no hexadecimal, infinity or NaN forms.
double strtod(const char* text, char** end) noexcept;
float strtof(const char* text, char** end) noexcept;

}  // namespace libc

// The whole of the zero-terminated `text`, `length` bytes long, as one number in the syntax of strtoll;
// refused when it is not, or when its value lies outside the signed 64-bit range in any base: a text never
// reads as another number. A zero byte within the text leaves bytes over, and so is refused.
bool parse_long_long(const char* text, size_t length, int base, long long& value) noexcept;

inline namespace libc {

// The most negative value is returned unchanged.
constexpr int abs(int value) noexcept {
    return value < 0 ? static_cast<int>(0u - static_cast<unsigned>(value)) : value;
}

// Stops the machine for good.
[[noreturn]] void abort() noexcept;

struct lconv {
    const char* decimal_point = ".";
    const char* thousands_sep = "";
    const char* grouping = "";
    const char* int_curr_symbol = "";
    const char* currency_symbol = "";
    const char* mon_decimal_point = ".";
    const char* mon_thousands_sep = "";
    const char* mon_grouping = "";
    const char* positive_sign = "";
    const char* negative_sign = "";
    char int_frac_digits = 0, frac_digits = 0;
    char p_cs_precedes = 0, p_sep_by_space = 0, p_sign_posn = 0;
    char n_cs_precedes = 0, n_sep_by_space = 0, n_sign_posn = 0;
};

const char* setlocale(int category, const char* locale) noexcept;
const lconv* localeconv() noexcept;
char* getenv(const char* name) noexcept;
int system(const char* command) noexcept;
// There is no time source: `clock` counts its own calls and `time` never changes.
long clock() noexcept;
long time(long* result) noexcept;

}  // namespace libc
}  // namespace ek
