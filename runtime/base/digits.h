// Whole numbers to digits and back. Every parser and formatter of the system ends up here.
#pragma once

#include "runtime/base/ctype.h"

namespace ek {

constexpr bool is_valid_base(int base) noexcept {
    return base >= 2 && base <= 36;
}

// 0 to 35 for a digit or a letter of either case, otherwise -1.
constexpr int digit_from_char(char c) noexcept {
    if (ek::isdigit(c)) return c - '0';
    return ek::isalpha(c) ? ek::tolower(c) - 'a' + 10 : -1;
}

enum class LetterCase : uint8_t { kLower, kUpper };

constexpr char char_from_digit(unsigned digit, LetterCase letters = LetterCase::kLower) noexcept {
    if (digit < 10) return static_cast<char>('0' + digit);
    return static_cast<char>((letters == LetterCase::kUpper ? 'A' : 'a') + digit - 10);
}

// The absolute value, exact also for the most negative number.
constexpr uint64_t magnitude_of(int64_t value) noexcept {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The text of one number, held in place.
class Digits {
public:
    static constexpr size_t kMostDigits = 64;

    // Pads with zeros to `at_least` digits (at most kMostDigits).
    explicit Digits(uint64_t value, unsigned base = 10, size_t at_least = 1,
                    LetterCase letters = LetterCase::kLower) noexcept;

    static Digits of_signed(int64_t value, unsigned base = 10) noexcept;

    // For texts that need their leading zeros, which `snprintf` does not write.
    static Digits upper_hex(uint64_t value, size_t at_least) noexcept {
        return Digits(value, 16, at_least, LetterCase::kUpper);
    }

    const char* c_str() const noexcept { return text_ + first_; }
    size_t size() const noexcept { return kEnd - first_; }

private:
    static constexpr size_t kEnd = kMostDigits + 1;  // one more place for a sign

    char text_[kEnd + 1];
    uint8_t first_ = kEnd;
};

struct DigitRun {
    uint64_t value;   // modulo 2^64
    const char* end;  // after the last digit; the start when there was none
    bool wrapped;
};

// Reads as many digits of the base as stand at the start of [first, last).
DigitRun read_digits(const char* first, const char* last, int base) noexcept;

}  // namespace ek
