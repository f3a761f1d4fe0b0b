// Arithmetic on values that come from a script or a file: it fails instead of wrapping.
#pragma once

#include "runtime/base/language.h"

namespace ek {

// The operands may have any integer types; false when the true result does not fit `result`.
template <class A, class B, class Result>
[[nodiscard]] constexpr bool checked_add(A a, B b, Result& result) noexcept {
    return !__builtin_add_overflow(a, b, &result);
}

template <class A, class B, class Result>
[[nodiscard]] constexpr bool checked_subtract(A a, B b, Result& result) noexcept {
    return !__builtin_sub_overflow(a, b, &result);
}

template <class A, class B, class Result>
[[nodiscard]] constexpr bool checked_multiply(A a, B b, Result& result) noexcept {
    return !__builtin_mul_overflow(a, b, &result);
}

template <class Int>
inline constexpr Int kLowest = Int(-1) < 0 ? static_cast<Int>(~uint64_t{0} << (sizeof(Int) * 8 - 1)) : 0;

template <class Int>
inline constexpr Int kHighest = static_cast<Int>(~kLowest<Int>);

// Truncates toward zero. False, with `result` untouched, for NaN and for values that do not fit.
template <class Int>
[[nodiscard]] constexpr bool checked_truncate(double value, Int& result) noexcept {
    constexpr auto kLow = static_cast<double>(kLowest<Int>);
    constexpr double kPastHigh = static_cast<double>(kHighest<Int> / 2 + 1) * 2;
    // For 64 bits, kLow - 1 rounds back to kLow.
    if (!((value > kLow - 1 || value == kLow) && value < kPastHigh)) return false;
    result = static_cast<Int>(value);
    return true;
}

// As the processor converts: whatever does not fit becomes the lowest value.
template <class Int>
constexpr Int truncate_or_lowest(double value) noexcept {
    Int result = 0;
    return checked_truncate(value, result) ? result : kLowest<Int>;
}

// What does not fit becomes the nearest value that does; NaN becomes 0.
template <class Int>
constexpr Int truncate_clamped(double value) noexcept {
    Int result = 0;
    if (checked_truncate(value, result) || value != value) return result;
    return value < 0 ? kLowest<Int> : kHighest<Int>;
}

// How a script's position or count is read. Beyond the range it holds at the nearer end, so that a huge one
// still means "as far as there is"; NaN, which names no place, stays the lowest value.
template <class Int>
constexpr Int truncate_position(double value) noexcept {
    return value != value ? kLowest<Int> : truncate_clamped<Int>(value);
}

}  // namespace ek
