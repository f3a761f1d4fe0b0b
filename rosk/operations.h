// What the operators mean. The machine and the fast path both come here, so they cannot disagree.
//
// Integers, floats and booleans all count as numbers. Two integers give an integer, which wraps; any other
// pair of numbers is worked in doubles. The program and line serve only to place an error.
#pragma once

#include "rosk/program.h"

namespace eskarn::ruby {

inline long long wrappingAdd(long long a, long long b) noexcept {
    return static_cast<long long>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline long long wrappingSubtract(long long a, long long b) noexcept {
    return static_cast<long long>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline long long wrappingMultiply(long long a, long long b) noexcept {
    return static_cast<long long>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// b must not be 0. The processor traps on the most negative integer divided by -1.
inline long long integerRemainder(long long a, long long b) noexcept {
    return b == -1 ? 0 : a % b;
}

RubyValue addValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line);
RubyValue subtractValues(const RubyValue& left, const RubyValue& right, const Program& program,
                         uint32_t line);
RubyValue multiplyValues(const RubyValue& left, const RubyValue& right, const Program& program,
                         uint32_t line);
RubyValue divideValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line);
RubyValue moduloValues(const RubyValue& left, const RubyValue& right, const Program& program, uint32_t line);
RubyValue negateValue(const RubyValue& value, const Program& program, uint32_t line);
RubyValue compareOrdered(const RubyValue& left, const RubyValue& right, OpCode op, const Program& program,
                         uint32_t line);

// Containers are compared by content, functions by identity. Throws only for values nested too deeply.
bool valuesEqual(const RubyValue& left, const RubyValue& right);

// The operation of an instruction that takes one operand, or two.
RubyValue applyUnary(OpCode op, const RubyValue& value, const Program& program, uint32_t line);
RubyValue applyBinary(OpCode op, const RubyValue& left, const RubyValue& right, const Program& program,
                      uint32_t line);

}  // namespace eskarn::ruby
