// Mathematics under the standard names.
//
// Nothing reports an error, and scripts can see four departures from the usual results: `sqrt` of a
// negative number and `fmod` by 0 are 0, `log` of a negative number is minus infinity, and
// `fabs(-0.0)` keeps its sign.
#pragma once

#include "runtime/base/language.h"

namespace ek {

inline constexpr double kInfinity = __builtin_inf();
inline constexpr double kNotANumber = __builtin_nan("");
inline constexpr double kPi = 3.141592653589793;

inline namespace libc {

constexpr bool isfinite(double x) noexcept {
    return __builtin_isfinite(x);
}
constexpr bool isinf(double x) noexcept {
    return __builtin_isinf(x);
}
constexpr bool isnan(double x) noexcept {
    return __builtin_isnan(x);
}
inline bool signbit(double x) noexcept {
    return __builtin_signbit(x);
}

constexpr double fabs(double x) noexcept {
    return x < 0 ? -x : x;
}

// From 2^52 on every double is whole. A result of zero is always +0, so it prints without a sign.
constexpr double trunc(double x) noexcept {
    return fabs(x) < 0x1p52 ? static_cast<double>(static_cast<int64_t>(x)) : x;
}
constexpr double floor(double x) noexcept {
    return x < trunc(x) ? trunc(x) - 1 : trunc(x);
}
constexpr double ceil(double x) noexcept {
    return x > trunc(x) ? trunc(x) + 1 : trunc(x);
}

// Halves go away from zero.
constexpr double round(double x) noexcept {
    const double whole = trunc(x);
    if (x - whole >= 0.5) return whole + 1;
    return x - whole <= -0.5 ? whole - 1 : whole;
}

// A value that does not fit gives the most negative one.
long lround(double x) noexcept;
long long llround(double x) noexcept;

double fmod(double x, double y) noexcept;
double pow(double base, double exponent) noexcept;
double log(double x) noexcept;
double sin(double angle) noexcept;
double cos(double angle) noexcept;
double ldexp(double x, int exponent) noexcept;
double frexp(double x, int* exponent) noexcept;
double sqrt(double x) noexcept;

constexpr float fabsf(float x) noexcept {
    return x < 0 ? -x : x;
}
constexpr float truncf(float x) noexcept {
    return static_cast<float>(trunc(x));
}
constexpr float floorf(float x) noexcept {
    return static_cast<float>(floor(x));
}
constexpr float ceilf(float x) noexcept {
    return static_cast<float>(ceil(x));
}
inline float fmodf(float x, float y) noexcept {
    return static_cast<float>(fmod(x, y));
}
inline float powf(float base, float exponent) noexcept {
    return static_cast<float>(pow(base, exponent));
}
inline float logf(float x) noexcept {
    return static_cast<float>(log(x));
}
inline float sinf(float angle) noexcept {
    return static_cast<float>(sin(angle));
}
inline float cosf(float angle) noexcept {
    return static_cast<float>(cos(angle));
}
inline float sqrtf(float x) noexcept {
    return static_cast<float>(sqrt(x));
}
inline float ldexpf(float x, int exponent) noexcept {
    return static_cast<float>(ldexp(x, exponent));
}
inline float frexpf(float x, int* exponent) noexcept {
    return static_cast<float>(frexp(x, exponent));
}

}  // namespace libc
}  // namespace ek
