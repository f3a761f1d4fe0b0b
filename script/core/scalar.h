// Unboxed scalars, and the one arithmetic that all evaluators share.
//
// A scalar is nil, an int, a float or a bool, and fits in a register. Scalars have their own truth rule: zero
// is false. Scripts can see that, so it matters which evaluator settles an expression.
#pragma once

#include "runtime/base/math.h"
#include "script/core/binary_operator.h"
#include "script/core/errors.h"
#include "script/core/value.h"

namespace eskarn::script {

// May also be a refusal, as the default one is: what was asked for is no scalar.
struct FastScalarValue {
    bool refused() const { return kind > VarType::Bool; }
    bool isNil() const { return kind == VarType::Not; }
    bool isInt() const { return kind == VarType::Int; }
    bool isFloat() const { return kind == VarType::Float; }
    float floatValue() const { return __builtin_bit_cast(float, bits); }

    // Both as in a Variable, so converting needs no branch. Any type that is no scalar is a refusal.
    VarType kind = VarType::Pointer;
    int bits = 0;
};

inline FastScalarValue makeFastScalarNil() {
    return {VarType::Not, 0};
}

inline FastScalarValue makeFastScalarInt(int value) {
    return {VarType::Int, value};
}

inline FastScalarValue makeFastScalarFloat(float value) {
    return {VarType::Float, __builtin_bit_cast(int, value)};
}

inline FastScalarValue makeFastScalarBool(bool value) {
    return {VarType::Bool, value};
}

inline FastScalarValue tryFastScalarFromVariable(const Variable& value) {
    return {value.type(), value.asInt()};
}

// Not for a refusal.
inline Variable fastScalarToVariable(FastScalarValue scalar) {
    __builtin_assume(scalar.kind <= VarType::Bool);
    Variable value(scalar.bits);
    value.tag_ = scalar.kind;
    return value;
}

inline bool fastScalarIsNumeric(FastScalarValue scalar) {
    return !scalar.isNil() && !scalar.refused();
}

// A float's sign is shifted out, so that -0.0 is false too.
inline bool fastScalarIsTruthy(FastScalarValue scalar) {
    return static_cast<uint32_t>(scalar.bits) << (scalar.isFloat() ? 1 : 0) != 0;
}

// These three are for numeric scalars only.
inline int fastScalarToInt(FastScalarValue scalar) {
    return scalar.isFloat() ? truncateToInt(scalar.floatValue()) : scalar.bits;
}

inline double fastScalarToDouble(FastScalarValue scalar) {
    return scalar.isFloat() ? static_cast<double>(scalar.floatValue()) : scalar.bits;
}

inline FastScalarValue toSinglePrecision(FastScalarValue scalar) {
    return makeFastScalarFloat(static_cast<float>(fastScalarToDouble(scalar)));
}

inline int wrapToInt(int64_t value) {
    return static_cast<int>(static_cast<uint32_t>(value));
}

inline FastScalarValue negateScalar(FastScalarValue operand) {
    if (operand.isFloat()) return makeFastScalarFloat(static_cast<float>(-fastScalarToDouble(operand)));
    return makeFastScalarInt(wrapToInt(-int64_t{fastScalarToInt(operand)}));
}

template <typename Number>
Number checkedDivisor(Number divisor) {
    if (divisor == 0) fail("Division by zero");
    return divisor;
}

// One of + - * \ %. Ints wrap, also in the one quotient that the processor would fault on.
[[gnu::always_inline]] inline int intArithmetic(BinaryOperatorKind op, int a, int b) {
    switch (op) {
        case BinaryOperatorKind::Add: return wrapToInt(int64_t{a} + b);
        case BinaryOperatorKind::Subtract: return wrapToInt(int64_t{a} - b);
        case BinaryOperatorKind::Multiply: return wrapToInt(int64_t{a} * b);
        case BinaryOperatorKind::IntDivide: return b == -1 ? wrapToInt(-int64_t{a}) : a / checkedDivisor(b);
        default: return b == -1 ? 0 : a % checkedDivisor(b);
    }
}

// A power that is no number, or too large for a double, is an error on every path, scalar or not.
inline double realPower(double base, double exponent) {
    const double result = ek::pow(base, exponent);
    if (!ek::isfinite(result)) fail("Invalid exponentiation result");
    return result;
}

// One of + - * / % ^.
inline double realArithmetic(BinaryOperatorKind op, double a, double b) {
    switch (op) {
        case BinaryOperatorKind::Add: return a + b;
        case BinaryOperatorKind::Subtract: return a - b;
        case BinaryOperatorKind::Multiply: return a * b;
        case BinaryOperatorKind::Divide: return a / checkedDivisor(b);
        case BinaryOperatorKind::Modulo: return ek::fmod(a, checkedDivisor(b));
        default: return realPower(a, b);
    }
}

// Both operands must be numeric. Floats are computed in double and rounded once.
[[gnu::always_inline]] inline FastScalarValue scalarArithmetic(BinaryOperatorKind op, FastScalarValue a,
                                                               FastScalarValue b) {
    const bool real = op == BinaryOperatorKind::Divide || op == BinaryOperatorKind::Power ||
                      (op != BinaryOperatorKind::IntDivide && (a.isFloat() || b.isFloat()));
    if (!real) return makeFastScalarInt(intArithmetic(op, fastScalarToInt(a), fastScalarToInt(b)));
    return makeFastScalarFloat(
        static_cast<float>(realArithmetic(op, fastScalarToDouble(a), fastScalarToDouble(b))));
}

template <typename Number>
[[gnu::always_inline]] inline bool compareNumbers(BinaryOperatorKind op, Number a, Number b) {
    switch (op) {
        case BinaryOperatorKind::Equal: return a == b;
        case BinaryOperatorKind::NotEqual: return a != b;
        case BinaryOperatorKind::Less: return a < b;
        case BinaryOperatorKind::Greater: return a > b;
        case BinaryOperatorKind::LessEqual: return a <= b;
        default: return a >= b;
    }
}

// The case that every evaluator sees most, in a single dispatch. Refuses what may fail or give a float.
[[gnu::always_inline]] inline FastScalarValue combineInts(BinaryOperatorKind op, FastScalarValue left,
                                                          FastScalarValue right) {
    using enum BinaryOperatorKind;
    if (!left.isInt() || !right.isInt()) return {};
    const int a = fastScalarToInt(left);
    const int b = fastScalarToInt(right);
    switch (op) {
        case Equal: return makeFastScalarBool(a == b);
        case NotEqual: return makeFastScalarBool(a != b);
        case Less: return makeFastScalarBool(a < b);
        case Greater: return makeFastScalarBool(a > b);
        case LessEqual: return makeFastScalarBool(a <= b);
        case GreaterEqual: return makeFastScalarBool(a >= b);
        case Add: return makeFastScalarInt(intArithmetic(Add, a, b));
        case Subtract: return makeFastScalarInt(intArithmetic(Subtract, a, b));
        case Multiply: return makeFastScalarInt(intArithmetic(Multiply, a, b));
        default:
            return b != 0 && (op == IntDivide || op == Modulo) ? makeFastScalarInt(intArithmetic(op, a, b))
                                                               : FastScalarValue();
    }
}

}  // namespace eskarn::script
