// Whole numbers to digits and back.
#include "runtime/base/digits.h"

namespace ek {

// Turns whole numbers into text and back. The constructor fills its buffer from the right, lowest
// digit first, running at least once so that 0 gives "0", then pads, and `first_` marks where the
// text begins. of_signed formats the magnitude and puts the minus in the place kept before the
// longest number, while read_digits rebuilds a value from the left.
Digits::Digits(uint64_t value, unsigned base, size_t at_least, LetterCase letters) noexcept {
    size_t first = kEnd;
    text_[first] = '\0';
    do {
        // Dividing by a constant is several times cheaper, and nearly every number is decimal.
        const uint64_t rest = base == 10 ? value / 10 : value / base;
        text_[--first] = char_from_digit(static_cast<unsigned>(value - rest * base), letters);
        value = rest;
    } while (value != 0);
    while (kEnd - first < at_least && kEnd - first < kMostDigits) text_[--first] = '0';
    first_ = static_cast<uint8_t>(first);
}

Digits Digits::of_signed(int64_t value, unsigned base) noexcept {
    Digits digits(magnitude_of(value), base);
    if (value < 0) digits.text_[--digits.first_] = '-';
    return digits;
}

DigitRun read_digits(const char* first, const char* last, int base) noexcept {
    DigitRun run{0, first, false};
    for (; run.end != last; ++run.end) {
        const int digit = digit_from_char(*run.end);
        if (digit < 0 || digit >= base) break;
        // Once set, the mark stays, and reading goes on so that `end` still lies after the whole
        // run.
        run.wrapped |= __builtin_mul_overflow(run.value, static_cast<uint64_t>(base), &run.value);
        run.wrapped |= __builtin_add_overflow(run.value, static_cast<uint64_t>(digit), &run.value);
    }
    return run;
}

}  // namespace ek
