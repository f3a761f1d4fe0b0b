// The mathematical builtins. All of them work in doubles, so integers above 2^53 come back rounded.
#include "rosk/library/builtins.h"
#include "rosk/numbers.h"
#include "runtime/base/math.h"

namespace eskarn::ruby {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Keeps the first number unless keepsBest says that a later one beats it, so a tie leaves the
// earlier number in place. For the minimum of 3, 1, 2 the test 3 <= 1 fails and best becomes 1;
// then 1 <= 2 holds and 1 stays.
RubyValue extreme(const BuiltinCall& call, bool (*keepsBest)(double best, double candidate)) {
    double best = call.number(0);
    for (size_t i = 1; call.has(i); ++i) {
        const double candidate = call.number(i);
        if (!keepsBest(best, candidate)) best = candidate;
    }
    return numericResult(best);
}

}  // namespace

RubyValue builtinMathMin(const BuiltinCall& call) {
    return extreme(call, [](double best, double candidate) { return best <= candidate; });
}

RubyValue builtinMathMax(const BuiltinCall& call) {
    return extreme(call, [](double best, double candidate) { return candidate <= best; });
}

RubyValue builtinMathFloor(const BuiltinCall& call) {
    return numericResult(floor(call.number(0)));
}

RubyValue builtinMathCeil(const BuiltinCall& call) {
    return numericResult(ceil(call.number(0)));
}

RubyValue builtinMathAbs(const BuiltinCall& call) {
    return numericResult(fabs(call.number(0)));
}

RubyValue builtinMathSin(const BuiltinCall& call) {
    // The sine is returned as the double it is, without the numericResult step that floor, ceil
    // and abs take; cos, rad, log and sqrt do the same.
    return sin(call.number(0));
}

RubyValue builtinMathCos(const BuiltinCall& call) {
    return cos(call.number(0));
}

RubyValue builtinMathRad(const BuiltinCall& call) {
    // The argument is in degrees: 180 comes out as about 3.14159.
    return call.number(0) * kRadiansPerDegree;
}

RubyValue builtinMathLog(const BuiltinCall& call) {
    return log(call.number(0));
}

RubyValue builtinMathSqrt(const BuiltinCall& call) {
    return sqrt(call.number(0));
}

}  // namespace eskarn::ruby
