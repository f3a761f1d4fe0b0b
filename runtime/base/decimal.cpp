// Doubles to decimal text and back.
#include "runtime/base/decimal.h"

#include "runtime/base/digits.h"
#include "runtime/base/exact_decimal.h"
#include "runtime/base/math.h"
#include "runtime/base/memory.h"

namespace ek {
namespace {

// The digits read so far, as significand * 10^exponent.
struct Significand {
    static constexpr uint64_t kFull = UINT64_MAX / 10 - 1;

    uint64_t digits = 0;
    int64_t exponent = 0;

    void append(char digit) noexcept {
        if (digits < kFull) {
            digits = digits * 10 + static_cast<uint64_t>(digit - '0');
        } else {
            ++exponent;  // far below what a double can hold
        }
    }
};

// Far enough beyond the range of doubles that the result is 0 or infinite whatever the digits.
constexpr int64_t kHopelessExponent = 400;

template <class Float>
Float scale_by_ten(Float value, int64_t exponent) noexcept {
    Float power = 1;
    Float square = 10;
    for (uint64_t rest = magnitude_of(exponent); rest != 0; rest /= 2, square *= square) {
        if (rest % 2) power *= square;
    }
    return exponent < 0 ? value / power : value * power;
}

double to_double(Significand number) noexcept {
    constexpr uint64_t kLargestExactInteger = uint64_t{1} << 53;
    constexpr uint64_t kLargestExactPower = 22;

    if (number.digits == 0 || number.exponent < -kHopelessExponent) return 0;
    if (number.exponent > kHopelessExponent) return kInfinity;
    // Zeros at the end count as digits only where the power would otherwise not be exact.
    while (number.digits % 10 == 0 && (number.exponent < 0 || number.digits > kLargestExactInteger)) {
        number.digits /= 10;
        ++number.exponent;
    }
    // With both operands exact there is one rounding, hence the nearest double.
    if (number.digits <= kLargestExactInteger && magnitude_of(number.exponent) <= kLargestExactPower) {
        return scale_by_ten(static_cast<double>(number.digits), number.exponent);
    }
    return static_cast<double>(scale_by_ten(static_cast<long double>(number.digits), number.exponent));
}

// Takes a sign, if there is one, and says whether it was a minus.
bool take_sign(const char*& at, const char* last) noexcept {
    return at != last && (*at == '+' || *at == '-') && *at++ == '-';
}

// An "e" without digits is not part of the number.
const char* read_exponent(const char* first, const char* last, int64_t& exponent) noexcept {
    if (first == last || tolower(*first) != 'e') return first;
    const char* at = first + 1;
    const bool negative = take_sign(at, last);
    const DigitRun run = read_digits(at, last, 10);
    if (run.end == at) return first;
    const auto amount = static_cast<int64_t>(run.wrapped || run.value > UINT32_MAX ? UINT32_MAX : run.value);
    exponent += negative ? -amount : amount;
    return run.end;
}

}  // namespace

DecimalNumber read_decimal(const char* first, const char* last) noexcept {
    const char* at = first;
    const bool negative = take_sign(at, last);

    Significand number;
    bool any_digit = false;
    for (; at != last && isdigit(*at); ++at, any_digit = true) number.append(*at);
    if (at != last && *at == '.') {
        for (++at; at != last && isdigit(*at); ++at, any_digit = true) {
            number.append(*at);
            --number.exponent;
        }
    }
    if (!any_digit) return {0, first};

    at = read_exponent(at, last, number.exponent);
    const double magnitude = to_double(number);
    return {negative ? -magnitude : magnitude, at};
}

FixedDecimal::FixedDecimal(double value) noexcept {
    constexpr size_t kDecimals = 6;
    constexpr uint64_t kScale = 1000000;

    text_[kEnd] = '\0';
    if (isnan(value)) {
        prepend("nan", 3);
        return;
    }
    const double magnitude = __builtin_fabs(value);
    if (isinf(value)) {
        prepend("inf", 3);
    } else if (magnitude >= 0x1p64) {
        prepend(".000000", kDecimals + 1);
        prepend_huge_integer(magnitude);
    } else {
        const auto whole = static_cast<uint64_t>(magnitude);
        const auto fraction = static_cast<uint64_t>((magnitude - static_cast<double>(whole)) * kScale + 0.5);
        prepend(Digits(fraction % kScale, 10, kDecimals).c_str(), kDecimals);
        prepend(".", 1);
        const Digits digits(whole + fraction / kScale);
        prepend(digits.c_str(), digits.size());
    }
    if (signbit(value)) prepend("-", 1);
}

void FixedDecimal::prepend(const char* bytes, size_t count) noexcept {
    first_ -= count;
    memcpy(text_ + first_, bytes, count);
}

void FixedDecimal::prepend_huge_integer(double magnitude) noexcept {
    const ExactDecimal number(magnitude);
    for (int power = 0; power <= number.exponent(); ++power) text_[--first_] = number.digit(power);
}

}  // namespace ek
