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

// May also be a refusal: what was asked for is no scalar.
class FastScalarValue {
public:
    constexpr FastScalarValue() = default;
    explicit FastScalarValue(int value) : FastScalarValue(VarType::Int, value) {}
    explicit FastScalarValue(bool value) : FastScalarValue(VarType::Bool, value) {}
    explicit FastScalarValue(float value) : FastScalarValue(VarType::Float, __builtin_bit_cast(int, value)) {}
    static FastScalarValue nil() { return {VarType::Not, 0}; }
    static FastScalarValue from(const Variable& value) { return {value.type(), value.asInt()}; }

    // Not for a refusal.
    Variable toVariable() const {
        __builtin_assume(kind_ <= VarType::Bool);
        Variable value(bits_);
        value.tag_ = kind_;
        return value;
    }

    bool refused() const { return kind_ > VarType::Bool; }
    bool isNil() const { return kind_ == VarType::Not; }
    bool isInt() const { return kind_ == VarType::Int; }
    bool isFloat() const { return kind_ == VarType::Float; }
    bool isNumeric() const { return !isNil() && !refused(); }
    // A float's sign is shifted out, so that -0.0 is false too.
    bool isTruthy() const { return static_cast<uint32_t>(bits_) << (isFloat() ? 1 : 0) != 0; }

    // For numeric scalars only.
    int toInt() const { return isFloat() ? truncateToInt(floatValue()) : bits_; }
    double toDouble() const { return isFloat() ? static_cast<double>(floatValue()) : bits_; }
    FastScalarValue asSinglePrecision() const { return FastScalarValue(static_cast<float>(toDouble())); }

private:
    FastScalarValue(VarType kind, int bits) : kind_(kind), bits_(bits) {}
    float floatValue() const { return __builtin_bit_cast(float, bits_); }

    VarType kind_ = VarType::Pointer;  // any type that is no scalar is a refusal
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

// The case that every evaluator sees most, in a single dispatch. Refuses what may fail or give a float.
[[gnu::always_inline]] inline FastScalarValue combineInts(BinaryOperatorKind op, FastScalarValue left,
                                                          FastScalarValue right) {
    using enum BinaryOperatorKind;
    if (!left.isInt() || !right.isInt()) return {};
    const int a = left.toInt();
    const int b = right.toInt();
    switch (op) {
        case Equal: return FastScalarValue(a == b);
        case NotEqual: return FastScalarValue(a != b);
        case Less: return FastScalarValue(a < b);
        case Greater: return FastScalarValue(a > b);
        case LessEqual: return FastScalarValue(a <= b);
        case GreaterEqual: return FastScalarValue(a >= b);
        case Add: return FastScalarValue(intArithmetic(Add, a, b));
        case Subtract: return FastScalarValue(intArithmetic(Subtract, a, b));
        case Multiply: return FastScalarValue(intArithmetic(Multiply, a, b));
        default:
            return b != 0 && (op == IntDivide || op == Modulo) ? FastScalarValue(intArithmetic(op, a, b))
                                                               : FastScalarValue();
    }
}

}  // namespace eskarn::script
