// The complete decimal expansion of a double, for conversions that must round correctly at any precision.
#pragma once

#include <stddef.h>

namespace ek {

class ExactDecimal {
public:
    // The sign is ignored; the value must be finite.
    explicit ExactDecimal(double value) noexcept;

    // The power of ten of the first digit; 0 for zero.
    int exponent() const noexcept { return exponent_; }

    // The power of ten of the last digit that is not 0; 0 for zero.
    int last_exponent() const noexcept { return count_ == 0 ? 0 : exponent_ - count_ + 1; }

    // The digit ('0' to '9') that counts this power of ten.
    char digit(int power) const noexcept {
        const int index = exponent_ - power;
        return index >= 0 && index < count_ ? digits_[index] : '0';
    }

    // Rounds to a multiple of this power of ten, ties to even.
    void round_to(int power) noexcept;

    // The longest expansion, that of the largest subnormal, has 767 digits.
    static constexpr int kMaxDigits = 774;

private:
    void drop_trailing_zeros() noexcept;

    char digits_[kMaxDigits];
    int count_ = 0;
    int exponent_ = 0;
};

}  // namespace ek
