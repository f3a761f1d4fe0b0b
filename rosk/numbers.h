// Where doubles, integers and texts meet.
#pragma once

#include <float.h>

#include "rosk/value.h"

namespace eskarn::ruby {

// The language's one tolerance: for divisors, for equality across kinds, and for whole results.
inline bool isNegligible(double value) noexcept {
    return value >= -DBL_EPSILON && value <= DBL_EPSILON;
}

// An integer when the double stands for one, and otherwise the float.
RubyValue numericResult(double value);

// Blanks, a sign and digits, with nothing behind them. False also for a value that does not fit.
bool parseIntegerString(const ek::string& text, int base, long long& value);

// The same for a decimal fraction with an optional exponent.
bool parseFloatString(const ek::string& text, double& value);

}  // namespace eskarn::ruby
