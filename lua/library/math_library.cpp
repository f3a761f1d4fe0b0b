// The math library. Integers never pass through a double, which would change the large ones.

#include "lua/library/builtin.h"
#include "lua/values/operators.h"
#include "runtime/base/math.h"

namespace eskarn::lua {
namespace {

template <bool kLargest>
MultiValue extreme(const NativeCall& call) {
    const Value* best = &call.requireNumber(0);
    for (size_t i = 1; call.has(i); ++i) {
        const Value& candidate = call.requireNumber(i);
        if (kLargest ? numberIsLess(*best, candidate) : numberIsLess(candidate, *best)) best = &candidate;
    }
    return best->isInteger() ? *best : numericResult(best->asFloat());
}

MultiValue roundDown(const NativeCall& call) {
    const Value& number = call.requireNumber(0);
    return number.isInteger() ? number : numericResult(floor(number.asFloat()));
}

constexpr Builtin kBuiltins[] = {
    {"math.min", 1, kAnyNumber, extreme<false>},
    {"math.max", 1, kAnyNumber, extreme<true>},
    {"math.floor", 1, 1, roundDown},
};

}  // namespace

constexpr BuiltinList kMathLibrary = kBuiltins;

}  // namespace eskarn::lua
