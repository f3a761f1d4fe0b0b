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

enum class FastScalarKind : uint8_t { None, Nil, Int, Float, Bool };

// The kind None is a refusal: what was asked for is no scalar.
class FastScalarValue {
public:
    constexpr FastScalarValue() = default;
    explicit FastScalarValue(int value) : FastScalarValue(FastScalarKind::Int, value) {}
    explicit FastScalarValue(bool value) : FastScalarValue(FastScalarKind::Bool, value) {}
    explicit FastScalarValue(float value)
        : FastScalarValue(FastScalarKind::Float, __builtin_bit_cast(int, value)) {}
    static FastScalarValue nil() { return {FastScalarKind::Nil, 0}; }

    static FastScalarValue from(const Variable& value) {
        if (value.isInt()) return FastScalarValue(value.asInt());
        if (value.isFloat()) return FastScalarValue(value.asFloat());
        if (value.isBool()) return FastScalarValue(value.asBool());
        return value.isNil() ? nil() : FastScalarValue();
    }

    Variable toVariable() const {
        if (isInt()) return Variable(bits_);
        if (isFloat()) return Variable(floatValue());
        return kind_ == FastScalarKind::Bool ? Variable(bits_ != 0) : Variable();
    }

    bool refused() const { return kind_ == FastScalarKind::None; }
    bool isNil() const { return kind_ == FastScalarKind::Nil; }
    bool isInt() const { return kind_ == FastScalarKind::Int; }
    bool isFloat() const { return kind_ == FastScalarKind::Float; }
    bool isNumeric() const { return kind_ >= FastScalarKind::Int; }
    bool isTruthy() const { return isFloat() ? floatValue() != 0 : bits_ != 0; }

    // For numeric scalars only.
    int toInt() const { return isFloat() ? truncateToInt(floatValue()) : bits_; }
    double toDouble() const { return isFloat() ? static_cast<double>(floatValue()) : bits_; }
    FastScalarValue asSinglePrecision() const { return FastScalarValue(static_cast<float>(toDouble())); }

private:
    FastScalarValue(FastScalarKind kind, int bits) : kind_(kind), bits_(bits) {}
    float floatValue() const { return __builtin_bit_cast(float, bits_); }

    FastScalarKind kind_ = FastScalarKind::None;
    int bits_ = 0;
};

inline int wrapToInt(int64_t value) {
    return static_cast<int>(static_cast<uint32_t>(value));
}

inline FastScalarValue negateScalar(FastScalarValue operand) {
    if (operand.isFloat()) return FastScalarValue(static_cast<float>(-operand.toDouble()));
    return FastScalarValue(wrapToInt(-int64_t{operand.toInt()}));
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

// One of + - * / % ^.
inline double realArithmetic(BinaryOperatorKind op, double a, double b) {
    switch (op) {
        case BinaryOperatorKind::Add: return a + b;
        case BinaryOperatorKind::Subtract: return a - b;
        case BinaryOperatorKind::Multiply: return a * b;
        case BinaryOperatorKind::Divide: return a / checkedDivisor(b);
        case BinaryOperatorKind::Modulo: return ek::fmod(a, checkedDivisor(b));
        default: return ek::pow(a, b);
    }
}

// Both operands must be numeric. Floats are computed in double and rounded once.
[[gnu::always_inline]] inline FastScalarValue scalarArithmetic(BinaryOperatorKind op, FastScalarValue a,
                                                               FastScalarValue b) {
    const bool real = op == BinaryOperatorKind::Divide || op == BinaryOperatorKind::Power ||
                      (op != BinaryOperatorKind::IntDivide && (a.isFloat() || b.isFloat()));
    if (!real) return FastScalarValue(intArithmetic(op, a.toInt(), b.toInt()));
    return FastScalarValue(static_cast<float>(realArithmetic(op, a.toDouble(), b.toDouble())));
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

}  // namespace eskarn::script
