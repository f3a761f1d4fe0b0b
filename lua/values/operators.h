// The rules for numbers, equality and order.
//
// Integer arithmetic falls back to doubles on overflow, and a double result that is whole becomes an
// integer again. Only division always gives a float.
#pragma once

#include <float.h>

#include "lua/values/errors.h"
#include "lua/values/value.h"

namespace eskarn::lua {

// Doubles this close together count as the same whole number, and a divisor this small counts as zero.
inline constexpr double kTolerance = DBL_EPSILON;

inline bool isNearZero(double value) noexcept {
    return value >= -kTolerance && value <= kTolerance;
}

// An integer when `value` is whole and in range, else a float.
Value numericResult(double value) noexcept;

// Reads all of the zero-terminated `text`, after any blanks, as an integer. It must fit the signed 64-bit
// range, in every base.
bool parseInteger(const char* text, size_t length, int base, long long& value);

// The operands of these must be numbers, and the divisor not zero.
Value negateNumber(const Value& a) noexcept;
Value addNumbers(const Value& a, const Value& b) noexcept;
Value subtractNumbers(const Value& a, const Value& b) noexcept;
Value multiplyNumbers(const Value& a, const Value& b) noexcept;
Value divideNumbers(const Value& a, const Value& b) noexcept;
Value moduloNumbers(const Value& a, const Value& b) noexcept;  // has the sign of `a`
bool numberIsLess(const Value& a, const Value& b) noexcept;

bool valuesEqual(const Value& a, const Value& b) noexcept;

// Whether `value` can be a table key. A whole float is changed into the integer that stands for it.
bool tryMakeKeyFromValue(Value& value) noexcept;

// The text of a value, as tostring gives it, without a copy when it is a string.
class TextOf {
public:
    explicit TextOf(const Value& value) noexcept : value(value) {
        if (!value.isString()) converted = value.toString();
    }
    operator ek::string_view() const noexcept { return value.isString() ? value.text() : converted.view(); }

private:
    const Value& value;
    ek::string converted;
};

// left = left .. right, in place when nothing else shares the text of `left`. False, with `left` as it
// was, when there is no room for the result.
[[nodiscard]] bool tryConcatenate(Value& left, const Value& right) noexcept;
inline constexpr char kJoiningStrings[] = "joining strings";
inline void concatenate(Value& left, const Value& right) {
    if (!tryConcatenate(left, right)) failOutOfMemory(kJoiningStrings);
}

// For strings that a script builds piece by piece.
inline void appendText(ek::shared_string& text, ek::string_view piece) {
    if (!text.try_append(piece)) failOutOfMemory(kBuildingString);
}

// A string value that copies a text whose size a script decides.
inline Value makeText(ek::string_view text) {
    Value value("");
    appendText(value.string(), text);
    return value;
}

}  // namespace eskarn::lua
