// Numbers to text and back, for strings and views.
#pragma once

#include "runtime/base/checked.h"
#include "runtime/base/digits.h"
#include "runtime/ek/string.h"

namespace ek {

enum class errc : uint32_t { ok, invalid_argument, out_of_range };

struct to_chars_result {
    char* ptr;
    errc ec;
};

struct from_chars_result {
    const char* ptr;
    errc ec;
};

template <integral Int>
Digits digits_of(Int value, int base = 10) noexcept {
    if constexpr (is_signed_v<Int>) return Digits::of_signed(value, static_cast<unsigned>(base));
    return Digits(static_cast<uint64_t>(value), static_cast<unsigned>(base));
}

// Writes no NUL, and nothing at all when the text does not fit.
template <integral Int>
to_chars_result to_chars(char* first, char* last, Int value, int base = 10) noexcept {
    if (!first || !last || first > last || !is_valid_base(base)) return {first, errc::invalid_argument};
    const Digits digits = digits_of(value, base);
    if (digits.size() > static_cast<size_t>(last - first)) return {last, errc::out_of_range};
    ek::memcpy(first, digits.c_str(), digits.size());
    return {first + digits.size(), errc::ok};
}

// Takes one optional sign and skips no blanks. On failure `value` is left alone.
template <integral Int>
requires is_signed_v<Int> from_chars_result from_chars(const char* first, const char* last, Int& value,
                                                       int base = 10)
noexcept {
    if (!first || !last || first >= last || !is_valid_base(base)) return {first, errc::invalid_argument};
    const bool negative = *first == '-';
    const char* digits = first + (negative || *first == '+');
    const DigitRun run = read_digits(digits, last, base);
    if (run.end == digits) return {first, errc::invalid_argument};
    if (run.wrapped || run.value > uint64_t{kHighest<Int>} + negative) return {run.end, errc::out_of_range};
    value = static_cast<Int>(negative ? 0 - run.value : run.value);
    return {run.end, errc::ok};
}

template <integral Int>
string to_string(Int value) noexcept {
    const Digits digits = digits_of(value);
    return string(digits.c_str(), digits.size());
}

// Always six decimals; see `FixedDecimal`.
string to_string(double value) noexcept;

// These throw `runtime_error` when the text does not begin with a number that fits. Only `stod` skips
// leading blanks.
int stoi(string_view text, size_t* consumed = nullptr, int base = 10);
long long stoll(string_view text, size_t* consumed = nullptr, int base = 10);
double stod(string_view text, size_t* consumed = nullptr);

}  // namespace ek
