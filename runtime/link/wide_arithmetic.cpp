// The 64-bit operations that the compiler leaves to the runtime on a 32-bit processor.
#include "runtime/base/digits.h"

namespace {

struct Division {
    uint64_t quotient;
    uint64_t remainder;
};

// Dividing by 0 gives 0 and 0.
Division udivmod64(uint64_t dividend, uint64_t divisor) noexcept {
    if (divisor == 0) return {0, 0};
    if (dividend < divisor) return {0, dividend};
    if (dividend <= UINT32_MAX) {
        const auto a = static_cast<uint32_t>(dividend), b = static_cast<uint32_t>(divisor);
        return {a / b, a % b};
    }
    Division result{0, dividend};
    for (int shift = __builtin_clzll(divisor) - __builtin_clzll(dividend); shift >= 0; --shift) {
        const bool fits = result.remainder >= divisor << shift;
        if (fits) result.remainder -= divisor << shift;
        result.quotient = result.quotient * 2 + fits;
    }
    return result;
}

int64_t with_sign(uint64_t magnitude, bool negative) noexcept {
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t a, uint64_t b) {
    return udivmod64(a, b).quotient;
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    return udivmod64(a, b).remainder;
}

int64_t __divdi3(int64_t a, int64_t b) {
    return with_sign(udivmod64(ek::magnitude_of(a), ek::magnitude_of(b)).quotient, (a < 0) != (b < 0));
}

int64_t __moddi3(int64_t a, int64_t b) {
    return with_sign(udivmod64(ek::magnitude_of(a), ek::magnitude_of(b)).remainder, a < 0);
}

// The compiler expands these shifts in line unless it is told to minimise size.
uint64_t __ashldi3(uint64_t value, int count) {
    return count <= 0 ? value : count > 63 ? 0 : value << count;
}

uint64_t __lshrdi3(uint64_t value, int count) {
    return count <= 0 ? value : count > 63 ? 0 : value >> count;
}
}
