// Arithmetic and ordering.
#include "rosk/operations.h"

#include "rosk/containers.h"
#include "rosk/errors.h"
#include "rosk/numbers.h"
#include "rosk/text.h"
#include "runtime/base/math.h"

namespace eskarn::ruby {
namespace {

bool areIntegers(const RubyValue& left, const RubyValue& right) {
    return left.isInteger() && right.isInteger();
}

bool areNumbers(const RubyValue& left, const RubyValue& right) {
    return left.isNumeric() && right.isNumeric();
}

// The default case stands for GreaterEqual, since compareOrdered lets only the four ordering codes
// through. With a NaN on either side, all four answers are false.
template <typename T>
bool isOrdered(T left, OpCode op, T right) {
    switch (op) {
        case OpCode::Less: return left < right;
        case OpCode::LessEqual: return left <= right;
        case OpCode::Greater: return left > right;
        default: return left >= right;
    }
}

// The result starts as the text of the left operand, which for a string is a copy that shares its
// content. The temporary text of the right operand lives until the append is done, so its view
// stays valid.
[[gnu::noinline]] RubyValue joinTexts(const RubyValue& left, const RubyValue& right) {
    RubyValue joined = textOf(left);
    if (!joined.storage.string.try_append(textOf(right).storage.string.view())) failStringMemory();
    return joined;
}

[[gnu::noinline]] RubyValue joinArrays(const RubyValue::Array& left, const RubyValue::Array& right) {
    RubyValue::Array joined;
    // Reserving the full size first turns a lack of memory into an ordinary error, and the two
    // inserts then need no further room. The elements are copied as values, so a nested array is
    // shared with the operand and not duplicated.
    if (!joined.try_reserve(left.size() + right.size())) failOutOfMemory("joining arrays");
    joined.insert(joined.end(), left.begin(), left.end());
    joined.insert(joined.end(), right.begin(), right.end());
    return joined;
}

}  // namespace

// The tests run from the narrowest to the widest. Booleans are numbers but not integers, so true +
// true skips the first line and gives the float 2.0.
RubyValue addValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line) {
    if (areIntegers(left, right)) return wrappingAdd(left.storage.integer, right.storage.integer);
    if (areNumbers(left, right)) return left.asFloat() + right.asFloat();
    // One string is enough, and the other operand is turned into text: 1 + "a" gives "1a", and "x"
    // + [1] gives "x[1]".
    if (left.isString() || right.isString()) return joinTexts(left, right);
    if (left.isArray() && right.isArray()) return joinArrays(left.asArray(), right.asArray());
    runtimeError(program, line, "operator '+' expects numbers, strings, or arrays");
}

RubyValue subtractValues(const RubyValue& left, const RubyValue& right, const Program& program,
                         uint32_t line) {
    if (areIntegers(left, right)) return wrappingSubtract(left.storage.integer, right.storage.integer);
    // The conversions below count on numeric operands, so runtimeError must not return.
    if (!areNumbers(left, right)) runtimeError(program, line, "operator '-' expects numeric values");
    return left.asFloat() - right.asFloat();
}

RubyValue multiplyValues(const RubyValue& left, const RubyValue& right, const Program& program,
                         uint32_t line) {
    if (areIntegers(left, right)) return wrappingMultiply(left.storage.integer, right.storage.integer);
    if (!areNumbers(left, right)) runtimeError(program, line, "operator '*' expects numeric values");
    return left.asFloat() * right.asFloat();
}

// The quotient is a float even for two integers: 7 / 2 gives 3.5, and 6 / 2 gives 3.0.
RubyValue divideValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line) {
    if (!areNumbers(left, right)) runtimeError(program, line, "operator '/' expects numeric values");
    // The test is on the tolerance and not on 0 itself, so a divisor such as 1e-17 is refused too,
    // and so is false.
    if (isNegligible(right.asFloat())) runtimeError(program, line, "division by zero");
    return left.asFloat() / right.asFloat();
}

RubyValue moduloValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line) {
    if (!areNumbers(left, right)) runtimeError(program, line, "operator '%' expects numeric values");
    // This must come before the integer branch, because integerRemainder may not be given 0. An
    // integer other than 0 is at least 1 in size, so it always passes.
    if (isNegligible(right.asFloat())) runtimeError(program, line, "modulo by zero");
    // The result takes the sign of the left operand, here and in fmod below: -7 % 3 gives -1, and
    // -7.5 % 2 gives -1.5.
    if (areIntegers(left, right)) return integerRemainder(left.storage.integer, right.storage.integer);
    return fmod(left.asFloat(), right.asFloat());
}

RubyValue negateValue(const RubyValue& value, const Program& program, uint32_t line) {
    // Subtracting from 0 with wrapping gives the lowest integer back for itself, where a plain
    // minus would be undefined.
    if (value.isInteger()) return wrappingSubtract(0, value.storage.integer);
    if (!value.isNumeric()) runtimeError(program, line, "unary '-' expects a numeric value");
    return -value.asFloat();
}

RubyValue compareOrdered(const RubyValue& left, const RubyValue& right, OpCode op, const Program& program,
                         uint32_t line) {
    // This relies on the four ordering codes standing side by side in OpCode. applyBinary sends
    // every code without a case of its own here, and those that are not orderings fall through to
    // the error.
    if (op >= OpCode::Less && op <= OpCode::GreaterEqual) {
        if (areIntegers(left, right)) return isOrdered(left.storage.integer, op, right.storage.integer);
        // A mixed pair is compared as doubles, so integers beyond 2^53 may be rounded first.
        if (areNumbers(left, right)) return isOrdered(left.asFloat(), op, right.asFloat());
        if (left.isString() && right.isString()) {
            // The three-way result is set against 0: for "a" < "b" it is negative, and negative <
            // 0 is true.
            return isOrdered(left.asString().view().compare(right.asString().view()), op, 0);
        }
    }
    runtimeError(program, line, "ordered comparisons require matching numeric or string values");
}

// Every code but Not is taken as a negation, so callers must pass only Not or Negate.
RubyValue applyUnary(OpCode op, const RubyValue& value, const Program& program, uint32_t line) {
    return op == OpCode::Not ? RubyValue(!value.isTruthy()) : negateValue(value, program, line);
}

RubyValue applyBinary(OpCode op, const RubyValue& left, const RubyValue& right, const Program& program,
                      uint32_t line) {
    switch (op) {
        case OpCode::Add: return addValues(left, right, program, line);
        case OpCode::Subtract: return subtractValues(left, right, program, line);
        case OpCode::Multiply: return multiplyValues(left, right, program, line);
        case OpCode::Divide: return divideValues(left, right, program, line);
        case OpCode::Modulo: return moduloValues(left, right, program, line);
        case OpCode::Equal: return valuesEqual(left, right);
        case OpCode::NotEqual: return !valuesEqual(left, right);
        // Both operands have been computed by now, so nothing is skipped here. The result is a
        // boolean and not one of the operands: 3 and "x" give true.
        case OpCode::And: return left.isTruthy() && right.isTruthy();
        case OpCode::Or: return left.isTruthy() || right.isTruthy();
        case OpCode::Index: return indexValue(left, right, program, line);
        default: return compareOrdered(left, right, op, program, line);
    }
}

}  // namespace eskarn::ruby
