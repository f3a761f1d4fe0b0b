// A double is m * 2^e. For a negative e that equals m * 5^-e * 10^e, so either way its digits are those
// of one long integer, which multiplication alone can build.
#include "runtime/base/exact_decimal.h"

#include <stdint.h>

namespace ek {
namespace {

// Expands a double into all its decimal digits without rounding. The constructor splits the bits
// into mantissa and power of two, builds one LongInteger by multiplying, and writes its digits out
// with the power of ten of the first. round_to then shortens that text in place. Both leave no
// zeros at the end, which the tie test in round_to depends on.
constexpr int kFractionBits = 52;
constexpr int kExponentBias = 1023 + kFractionBits;  // for a whole-number mantissa

class LongInteger {
public:
    explicit LongInteger(uint64_t value) noexcept { append_limbs(value); }

    void multiply_by_power(uint32_t base, int exponent) noexcept {
        while (exponent > 0) {
            uint32_t factor = 1;
            // Gathers as many factors as stay below the limb base, to save passes over the limbs:
            // 29 twos or 12 fives at a time.
            for (; exponent > 0 && factor < kLimbBase / base; --exponent) factor *= base;
            multiply(factor);
        }
    }

    // Writes the digits without leading zeros and returns their count.
    int write(char* out) const noexcept {
        int written = 0;
        for (int i = count_ - 1; i >= 0; --i) {
            for (uint32_t unit = kLimbBase / 10; unit != 0; unit /= 10) {
                const uint32_t digit = limbs_[i] / unit % 10;
                // Skips zeros only before the first digit written; those inside lower limbs count.
                if (digit != 0 || written != 0) out[written++] = static_cast<char>('0' + digit);
            }
        }
        return written;
    }

private:
    static constexpr int kLimbDigits = 9;
    static constexpr uint32_t kLimbBase = 1'000'000'000;

    void append_limbs(uint64_t value) noexcept {
        for (; value != 0; value /= kLimbBase) limbs_[count_++] = static_cast<uint32_t>(value % kLimbBase);
    }

    void multiply(uint32_t factor) noexcept {
        uint64_t carry = 0;
        for (int i = 0; i < count_; ++i) {
            // A limb and a factor are each below 10^9, so product and carry together stay far
            // below 2^64.
            carry += uint64_t{limbs_[i]} * factor;
            limbs_[i] = static_cast<uint32_t>(carry % kLimbBase);
            carry /= kLimbBase;
        }
        append_limbs(carry);
    }

    // 774 / 9 gives 86 limbs, which hold exactly as many digits as `digits_` has places.
    uint32_t limbs_[ExactDecimal::kMaxDigits / kLimbDigits];  // least significant first
    int count_ = 0;
};

}  // namespace

ExactDecimal::ExactDecimal(double value) noexcept {
    constexpr uint64_t kHiddenBit = uint64_t{1} << kFractionBits;
    const auto bits = __builtin_bit_cast(uint64_t, value);
    const auto biased = static_cast<int>(bits >> kFractionBits & 0x7FF);
    const uint64_t mantissa = (bits & (kHiddenBit - 1)) | (biased != 0 ? kHiddenBit : 0);
    // Subnormals have no hidden bit but share the power of the smallest normal numbers, hence 1 in
    // place of 0.
    const int power_of_two = (biased != 0 ? biased : 1) - kExponentBias;

    LongInteger whole(mantissa);
    // At most one of these two calls multiplies; the other gets an exponent that is not positive
    // and does nothing.
    whole.multiply_by_power(2, power_of_two);
    whole.multiply_by_power(5, -power_of_two);
    count_ = whole.write(digits_);
    // For 0.5 the mantissa is 2^52 and the power -53, so the integer is 5 * 10^52 with 53 digits,
    // and the exponent becomes 52 - 53 = -1.
    exponent_ = count_ - 1 + (power_of_two < 0 ? power_of_two : 0);
    drop_trailing_zeros();
}

void ExactDecimal::round_to(int power) noexcept {
    const int kept = exponent_ - power + 1;
    if (kept >= count_) return;

    const char first_dropped = digit(power - 1);
    // A 5 is an exact half only as the last digit held. To whole numbers, 2.5 gives 2 and 3.5
    // gives 4, but 2.51 is no tie and gives 3.
    const bool is_tie = first_dropped == '5' && kept + 1 == count_;
    const bool up = is_tie ? (digit(power) - '0') % 2 != 0 : first_dropped >= '5';
    count_ = kept > 0 ? kept : 0;
    if (!up) return drop_trailing_zeros();

    while (count_ > 0 && digits_[count_ - 1] == '9') --count_;
    if (count_ > 0) {
        ++digits_[count_ - 1];
    } else {
        // Either all kept digits were nines or none was kept: 9.7 becomes 10 and 0.7 becomes 1,
        // each a single "1" one power higher.
        digits_[count_++] = '1';
        ++exponent_;
    }
}

void ExactDecimal::drop_trailing_zeros() noexcept {
    while (count_ > 0 && digits_[count_ - 1] == '0') --count_;
    // Without this, 0.4 rounded to 0 would keep the exponent -1.
    if (count_ == 0) exponent_ = 0;
}

}  // namespace ek
