// Number parsing, and the shaping of results that were computed in doubles.
#include "rosk/numbers.h"

#include "runtime/base/cstdlib.h"
#include "runtime/base/math.h"

namespace eskarn::ruby {

RubyValue numericResult(double value) {
    // The upper bound is exclusive, since 2^63 is one more than the largest integer. NaN fails
    // both comparisons and stays a float.
    const bool fitsInteger = value >= -0x1p63 && value < 0x1p63;
    if (!fitsInteger || !isNegligible(value - round(value))) return value;
    return llround(value);
}

bool parseIntegerString(const ek::string& text, int base, long long& value) {
    return ek::parse_long_long(text.c_str(), text.size(), base, value);
}

bool parseFloatString(const ek::string& text, double& value) {
    char* end = nullptr;
    // strtod sets this on overflow but never clears it, so an older error would spoil a good text.
    ek_errno = 0;
    value = strtod(text.c_str(), &end);
    return !text.empty() && ek_errno == 0 && end == text.c_str() + text.size();
}

}  // namespace eskarn::ruby
