// The argument checks of native functions. Their messages name the function and carry no position.
#pragma once

#include "rosk/value.h"

namespace eskarn::ruby {

using Arguments = ek::vector<RubyValue>;

constexpr size_t kAnyCount = ~size_t{0};  // as a maximum: no upper bound

// "exactly 1 argument", "at least 2 arguments", "between 1 and 3 arguments"
ek::string describeArgumentExpectation(size_t minimum, size_t maximum);

void requireArgumentCount(const char* name, size_t count, size_t minimum, size_t maximum);

inline void requireArgumentCount(const char* name, const Arguments& args, size_t minimum, size_t maximum) {
    requireArgumentCount(name, args.size(), minimum, maximum);
}

const RubyValue& requireArgument(const char* name, const Arguments& args, size_t index);
const ek::shared_string& requireStringArgument(const char* name, const Arguments& args, size_t index);
RubyValue::Array& requireArrayArgument(const char* name, const Arguments& args, size_t index);

// How an integer argument reads a float beyond the integer range. A plain number (a base) becomes the lowest
// integer, as asInteger converts it; a position or count holds at the nearer end of the range (asPosition).
enum class IntegerReading : uint8_t { Number, Position };

// Both accept integers, floats and booleans.
long long requireIntegerArgument(const char* name, const Arguments& args, size_t index,
                                 IntegerReading reading = IntegerReading::Number);
double requireNumericArgument(const char* name, const Arguments& args, size_t index);

}  // namespace eskarn::ruby
