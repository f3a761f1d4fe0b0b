// Arithmetic, equality and concatenation on values of any mix of kinds.

#include "lua/values/operators.h"

#include "runtime/base/checked.h"
#include "runtime/base/cstdlib.h"
#include "runtime/base/math.h"

namespace eskarn::lua {
namespace {

bool bothIntegers(const Value& a, const Value& b) {
    return a.isInteger() && b.isInteger();
}

}  // namespace

Value numericResult(double value) noexcept {
    const double whole = round(value);
    long long integer;
    // The tolerance is absolute: 1e-17 becomes the integer 0, while 2.5 rounds to 3, misses by 0.5
    // and stays a float. A whole number beyond the signed 64-bit range stays a float too.
    if (ek::checked_truncate(whole, integer) && isNearZero(value - whole)) return Value::makeInteger(integer);
    return Value::makeFloat(value);
}

bool parseInteger(const char* text, size_t length, int base, long long& value) {
    return ek::parse_long_long(text, length, base, value);
}

Value negateNumber(const Value& a) noexcept {
    // Going through subtraction covers the most negative integer, whose negation overflows and so
    // becomes a float.
    return subtractNumbers(Value::makeInteger(0), a);
}

Value addNumbers(const Value& a, const Value& b) noexcept {
    long long sum;
    // On overflow the sum is done again in doubles: 9223372036854775807 + 1 gives a float, as the
    // result no longer fits. Mixed operands take the same path, so 0.5 + 0.5 gives the integer 1.
    if (bothIntegers(a, b) && ek::checked_add(a.integer(), b.integer(), sum)) {
        return Value::makeInteger(sum);
    }
    return numericResult(a.asFloat() + b.asFloat());
}

Value subtractNumbers(const Value& a, const Value& b) noexcept {
    long long difference;
    if (bothIntegers(a, b) && ek::checked_subtract(a.integer(), b.integer(), difference)) {
        return Value::makeInteger(difference);
    }
    return numericResult(a.asFloat() - b.asFloat());
}

Value multiplyNumbers(const Value& a, const Value& b) noexcept {
    long long product;
    if (bothIntegers(a, b) && ek::checked_multiply(a.integer(), b.integer(), product)) {
        return Value::makeInteger(product);
    }
    return numericResult(a.asFloat() * b.asFloat());
}

Value divideNumbers(const Value& a, const Value& b) noexcept {
    // This bypasses numericResult, so 6 / 2 stays the float 3.0.
    return Value::makeFloat(a.asFloat() / b.asFloat());
}

Value moduloNumbers(const Value& a, const Value& b) noexcept {
    if (!bothIntegers(a, b)) return numericResult(fmod(a.asFloat(), b.asFloat()));
    // The processor traps on the most negative integer modulo -1.
    return Value::makeInteger(b.integer() == -1 ? 0 : a.integer() % b.integer());
}

bool numberIsLess(const Value& a, const Value& b) noexcept {
    // Integers are compared as they are, since doubles cannot tell 9007199254740992 from
    // 9007199254740993.
    return bothIntegers(a, b) ? a.integer() < b.integer() : a.asFloat() < b.asFloat();
}

bool valuesEqual(const Value& a, const Value& b) noexcept {
    // Among values with different tags only an integer and a float can be equal, within the
    // tolerance. Two floats, below, must match exactly, so NaN differs from itself.
    if (a.tag() != b.tag()) return a.isNumber() && b.isNumber() && isNearZero(a.asFloat() - b.asFloat());
    switch (a.tag()) {
        case ValueTag::Nil: return true;
        case ValueTag::Integer: return a.integer() == b.integer();
        case ValueTag::Float: return a.asFloat() == b.asFloat();
        case ValueTag::Boolean: return a.isTruthy() == b.isTruthy();
        case ValueTag::String: return a.string() == b.string();
        default: return a.identity() == b.identity();
    }
}

bool tryMakeKeyFromValue(Value& value) noexcept {
    // This makes 2.0 and 2 the same key. A float that is still a float afterwards, such as 2.5, is
    // refused.
    if (value.tag() == ValueTag::Float) value = numericResult(value.asFloat());
    return value.isInteger() || value.isString() || value.tag() == ValueTag::Boolean;
}

bool tryConcatenate(Value& left, const Value& right) noexcept {
    const TextOf suffix(right);
    if (left.isString()) return left.string().try_append(suffix);

    Value joined("");
    // The text is joined in a separate value, so a failure leaves the left operand as it was. The
    // number 1 joined with "a" gives "1a".
    if (!joined.string().try_assign(TextOf(left), suffix)) return false;
    left = ek::move(joined);
    return true;
}

}  // namespace eskarn::lua
