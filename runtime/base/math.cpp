// Mathematics by series, in plain arithmetic, so that every processor and emulator gives the same
// digits. Where a double would lose some on the way, the steps run in the 64 bits of `long double`.
#include "runtime/base/math.h"

#include "runtime/base/checked.h"
#include "runtime/base/digits.h"

namespace ek {
namespace {

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
constexpr int kFractionBits = 52;
constexpr int kExponentBias = 1023;

template <class Float>
Float whole_power(Float base, uint64_t exponent) noexcept {
    Float product = 1;
    for (; exponent != 0; exponent /= 2, base *= base) {
        if (exponent % 2) product *= base;
    }
    return product;
}

// The logarithm of a finite x > 0, from `terms` terms of the series of atanh.
template <class Float>
Float log_series(double x, int terms) noexcept {
    int halvings;
    Float reduced = frexp(x, &halvings);
    // Into [0.75, 1.5], with as few halvings or doublings as will do.
    if (reduced < 0.75 || (reduced == 0.75 && halvings > 0)) {
        reduced *= 2;
        --halvings;
    }
    const Float t = (reduced - 1) / (reduced + 1);
    Float sum = 0;
    Float power = t;
    for (int term = 0; term < terms; ++term, power *= t * t) sum += power / (2 * term + 1);
    return 2 * sum + halvings * static_cast<Float>(kLn2);
}

double exp_extended(long double x) noexcept {
    constexpr long double kBeyondDoubles = 800;
    constexpr int kTerms = 22;
    if (x > kBeyondDoubles) return kInfinity;
    if (x < -kBeyondDoubles) return 0;

    const auto doublings = static_cast<int>(x / kLn2);
    const long double rest = x - doublings * kLn2;
    long double sum = 1;
    for (int term = kTerms; term > 0; --term) sum = 1 + sum * rest / term;
    return ldexp(static_cast<double>(sum), doublings);
}

// For a base of 0 or more and any exponent but 0.
double real_power(double base, double exponent) noexcept {
    constexpr int kTerms = 15;
    if (base == 1) return 1;
    if (base == 0 || isinf(base)) return (base == 0) == (exponent < 0) ? kInfinity : 0;
    return exp_extended(exponent * log_series<long double>(base, kTerms));
}

// sin(angle + quarter_turns * pi / 2)
double sine_of_turned(double angle, int quarter_turns) noexcept {
    // pi / 2 in three pieces; the first two are short enough that their multiples are exact.
    constexpr double kQuarterTurn[] = {0x1.921fb544p0, 0x1.0b4611a6p-34, 0x1.3198a2e037073p-69};
    constexpr double kLargestExactAngle = 0x1p31;
    constexpr int kHighestOrder = 20;

    if (!isfinite(angle)) return kNotANumber;
    if (fabs(angle) > kLargestExactAngle) angle = fmod(angle, 2 * kPi);

    const auto quarters = static_cast<int>(round(angle / (kPi / 2)));
    long double rest = angle;
    for (const long double piece : kQuarterTurn) rest -= quarters * piece;

    const int quadrant = (quarters + quarter_turns) & 3;
    const bool as_cosine = quadrant & 1;
    long double sum = 1;
    for (int order = kHighestOrder + !as_cosine; order > 1; order -= 2) {
        sum = 1 - sum * rest * rest / (order * (order - 1));
    }
    if (!as_cosine) sum *= rest;
    return static_cast<double>(quadrant & 2 ? -sum : sum);
}

// A finite number above 0 as a 53-bit whole number times a power of two.
uint64_t whole_significand(double x, int& exponent) noexcept {
    const auto significand = static_cast<int64_t>(frexp(x, &exponent) * 0x1p53);
    exponent -= kFractionBits + 1;
    return static_cast<uint64_t>(significand);
}

}  // namespace

inline namespace libc {

long lround(double x) noexcept {
    return truncate_or_lowest<long>(round(x));
}

long long llround(double x) noexcept {
    return truncate_or_lowest<long long>(round(x));
}

double fmod(double x, double y) noexcept {
    constexpr int kSpareBits = 11;  // of 64, above a significand
    if (y == 0) return 0;
    if (!isfinite(x) || isnan(y)) return kNotANumber;
    if (fabs(x) < fabs(y)) return x + 0.0;  // the sum drops the sign of a zero

    int exponent, divisor_exponent;
    uint64_t remainder = whole_significand(fabs(x), exponent);
    const uint64_t divisor = whole_significand(fabs(y), divisor_exponent);
    do {
        const int gap = exponent - divisor_exponent;
        const int step = gap < kSpareBits ? gap : kSpareBits;
        remainder = (remainder << step) % divisor;
        exponent -= step;
    } while (exponent > divisor_exponent);
    const auto whole = static_cast<int64_t>(remainder);
    return ldexp(static_cast<double>(x < 0 ? -whole : whole), exponent);
}

double pow(double base, double exponent) noexcept {
    int32_t whole;
    if (checked_truncate(exponent, whole) && whole == exponent) {
        const double product = whole_power(base, magnitude_of(whole));
        return whole < 0 ? 1 / product : product;
    }
    if (base == 1) return 1;
    if (isnan(base) || isnan(exponent)) return kNotANumber;
    if (base >= 0) return real_power(base, exponent);
    if (exponent != trunc(exponent)) return kNotANumber;
    const double magnitude = real_power(-base, exponent);
    return fabs(fmod(exponent, 2)) == 1 ? -magnitude : magnitude;
}

double sqrt(double x) noexcept {
    return x <= 0 ? 0 : __builtin_sqrt(x);
}

double log(double x) noexcept {
    constexpr int kTerms = 10;
    if (x <= 0) return -kInfinity;
    return isfinite(x) ? log_series<double>(x, kTerms) : x;
}

double sin(double angle) noexcept {
    return sine_of_turned(angle, 0);
}

double cos(double angle) noexcept {
    return sine_of_turned(angle, 1);
}

double ldexp(double x, int exponent) noexcept {
    constexpr uint64_t kBeyondDoubles = 2200;
    if (exponent > -kExponentBias && exponent <= kExponentBias) {
        return x *
               __builtin_bit_cast(double, static_cast<uint64_t>(exponent + kExponentBias) << kFractionBits);
    }
    const uint64_t steps = magnitude_of(exponent) < kBeyondDoubles ? magnitude_of(exponent) : kBeyondDoubles;
    return static_cast<double>(x * whole_power(exponent < 0 ? 0.5L : 2.0L, steps));
}

double frexp(double x, int* exponent) noexcept {
    constexpr uint64_t kExponentMask = uint64_t{0x7FF} << kFractionBits;
    constexpr int kExponentOfHalf = kExponentBias - 1;

    *exponent = 0;
    if (x == 0 || !isfinite(x)) return x;
    if (fabs(x) < 0x1p-1022) {  // too small to have its leading bit in place
        x *= 0x1p64;
        *exponent = -64;
    }
    const auto bits = __builtin_bit_cast(uint64_t, x);
    *exponent += static_cast<int>((bits & kExponentMask) >> kFractionBits) - kExponentOfHalf;
    return __builtin_bit_cast(double, (bits & ~kExponentMask) | uint64_t{kExponentOfHalf} << kFractionBits);
}

}  // namespace libc
}  // namespace ek
