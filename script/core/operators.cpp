// The operators on full values. They differ from the scalar ones in two ways: an int that meets a float is
// rounded to single precision first, and ^ of two ints stays an int while it fits.
#include "script/core/operators.h"

namespace eskarn::script {
namespace {

using enum BinaryOperatorKind;

bool fitsInt(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Squares and multiplies, one bit of the exponent a round. The exponent must not be negative,
// since shifting it would never reach 0. For 3^5 (binary 101) the result goes 3, 3, 243 while the
// base goes 9, 81, 6561. `out` is set only on success.
bool tryIntPower(int64_t base, int exponent, int& out) {
    int64_t result = 1;
    for (; exponent != 0; exponent >>= 1) {
        // A bit is still set in the exponent, so this base is a factor yet to come, and a square
        // beyond int means a power beyond int. The two checks also keep both products within 64
        // bits.
        if (!fitsInt(base)) return false;
        if (exponent & 1) result *= base;
        if (!fitsInt(result)) return false;
        base *= base;
    }
    out = static_cast<int>(result);
    return true;
}

Variable power(const Variable& base, const Variable& exponent) {
    // 2 ^ 10 stays the int 1024, while 2 ^ 31 does not fit and 2 ^ -1 has a negative exponent, so
    // both of these become floats.
    if (int exact = 0; base.isInt() && exponent.isInt() && exponent.asInt() >= 0 &&
                       tryIntPower(base.asInt(), exponent.asInt(), exact)) {
        return Variable(exact);
    }
    return Variable(static_cast<float>(realPower(toDouble(base), toDouble(exponent))));
}

Variable arithmetic(const Variable& left, BinaryOperatorKind op, const Variable& right) {
    if (!left.isNumeric() || !right.isNumeric()) {
        ek::string message("Unsupported operation '");
        message += binaryOperatorText(op);
        fail(message, "' between types");
    }
    if (op == Power) return power(left, right);
    FastScalarValue a = tryFastScalarFromVariable(left);
    FastScalarValue b = tryFastScalarFromVariable(right);
    // One float is enough to round both sides: 16777217 + 1.0 starts from 16777216. The two
    // divisions are left out and get their operands unrounded.
    if (op != Divide && op != IntDivide && (a.isFloat() || b.isFloat())) {
        a = toSinglePrecision(a);
        b = toSinglePrecision(b);
    }
    return fastScalarToVariable(scalarArithmetic(op, a, b));
}

void appendText(ek::shared_string& text, const Variable& value) {
    const bool appended = value.isString() ? text.try_append(value.text())
                          : value.isInt()  ? text.try_append(IntText(value.asInt()).view())
                                           : text.try_append(value.toString());
    if (!appended) fail("out of memory while joining strings");
}

}  // namespace

// A string on either side makes Add a join, with the target's text first. All else is arithmetic,
// which fails unless both sides are numbers.
void applyOperationInPlace(Variable& target, BinaryOperatorKind op, const Variable& operand) {
    if (op == Add && target.isString()) {
        appendText(target.asString(), operand);
    } else if (op == Add && operand.isString()) {
        // Joined apart from the target, so that a failed append leaves it as it was. 1 + "a"
        // becomes "1a".
        ek::shared_string joined;
        appendText(joined, target);
        appendText(joined, operand);
        target = Variable(ek::move(joined));
    } else {
        target = arithmetic(target, op, operand);
    }
}

void applyBinaryOperator(Variable& left, BinaryOperatorKind op, const Variable& right) {
    const FastScalarValue result =
        combineInts(op, tryFastScalarFromVariable(left), tryFastScalarFromVariable(right));
    if (!result.refused()) {
        left = fastScalarToVariable(result);
    } else if (op == Equal || op == NotEqual) {
        // Equality comes before the ordering test because it has an answer for mixed types, where
        // compareVariables fails.
        left = Variable(variablesEqual(left, right) == (op == Equal));
    } else if (isComparison(op)) {
        // The order is itself compared with 0: "a" < "b" gives -1, and -1 < 0 is true.
        left = Variable(compareNumbers(op, compareVariables(left, right), 0));
    } else {
        applyOperationInPlace(left, op, right);
    }
}

bool tryApplyFastScalarOperationInPlace(Variable& target, BinaryOperatorKind op, FastScalarValue operand) {
    // Nothing has been changed when this returns false. A string target may need joining, and
    // Power needs the exact int result that `power` tries for, so both go to the general form.
    if (!target.isNumeric() || !fastScalarIsNumeric(operand) || op == Power) return false;
    if (target.isFloat() && (op == Add || op == Subtract || op == Multiply))
        operand = toSinglePrecision(operand);
    target = fastScalarToVariable(scalarArithmetic(op, tryFastScalarFromVariable(target), operand));
    return true;
}

Variable negateVariable(const Variable& operand) {
    if (!operand.isNumeric()) fail(kNegateNeedsNumber);
    return fastScalarToVariable(negateScalar(tryFastScalarFromVariable(operand)));
}

// Numbers are equal by value whatever their types, so 1 equals 1.0. A double holds every 32-bit
// int exactly, so two different ints are never rounded into one.
bool variablesEqual(const Variable& a, const Variable& b) {
    if (a.isNumeric() && b.isNumeric()) return toDouble(a) == toDouble(b);
    if (a.type() != b.type()) return false;
    if (a.isString() || a.type() == VarType::Raw) return a.text() == b.text();
    // The types are the same by now, so nil on one side is nil on both.
    return a.isNil() || a.isSameObject(b);
}

int compareVariables(const Variable& a, const Variable& b) {
    if (a.isNumeric() && b.isNumeric()) {
        const double x = fastScalarToDouble(tryFastScalarFromVariable(a));
        const double y = fastScalarToDouble(tryFastScalarFromVariable(b));
        // 3 against 5 gives 0 - 1, which is -1.
        return (x > y) - (y > x);
    }
    if (a.isString() && b.isString()) {
        const int order = a.text().compare(b.text());
        return (order > 0) - (order < 0);
    }
    fail(ek::string("Cannot compare ") + typeName(a.type()) + " with ", typeName(b.type()));
}

}  // namespace eskarn::script
