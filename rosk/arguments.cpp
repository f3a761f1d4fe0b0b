// Argument checks. Messages are built out of line, so that a check that passes costs next to nothing.
#include "rosk/arguments.h"

#include "runtime/ek/charconv.h"

namespace eskarn::ruby {
namespace {

[[noreturn, gnu::noinline]] void failExpecting(const char* name, const char* expectation) {
    fail(ek::string(name) + " expects " + expectation);
}

[[noreturn, gnu::noinline]] void failCount(const char* name, size_t minimum, size_t maximum) {
    failExpecting(name, describeArgumentExpectation(minimum, maximum).c_str());
}

[[noreturn, gnu::noinline]] void failMissing(const char* name, size_t index) {
    fail(ek::string(name) + " is missing argument " + ek::to_string(index + 1));
}

const RubyValue& requireNumber(const char* name, const Arguments& args, size_t index) {
    const RubyValue& value = requireArgument(name, args, index);
    if (!value.isNumeric()) failExpecting(name, "a numeric argument");
    return value;
}

}  // namespace

ek::string describeArgumentExpectation(size_t minimum, size_t maximum) {
    const ek::string least = ek::to_string(minimum);
    if (minimum == maximum) return "exactly " + least + (minimum == 1 ? " argument" : " arguments");
    if (maximum == kAnyCount) return "at least " + least + " arguments";
    return "between " + least + " and " + ek::to_string(maximum) + " arguments";
}

void requireArgumentCount(const char* name, size_t count, size_t minimum, size_t maximum) {
    if (count < minimum || count > maximum) failCount(name, minimum, maximum);
}

const RubyValue& requireArgument(const char* name, const Arguments& args, size_t index) {
    if (index >= args.size()) failMissing(name, index);
    return args[index];
}

const ek::shared_string& requireStringArgument(const char* name, const Arguments& args, size_t index) {
    const RubyValue& value = requireArgument(name, args, index);
    if (!value.isString()) failExpecting(name, "a string argument");
    return value.asString();
}

RubyValue::Array& requireArrayArgument(const char* name, const Arguments& args, size_t index) {
    const RubyValue& value = requireArgument(name, args, index);
    if (!value.isArray()) failExpecting(name, "an array");
    return value.asArray();
}

long long requireIntegerArgument(const char* name, const Arguments& args, size_t index,
                                 IntegerReading reading) {
    const RubyValue& number = requireNumber(name, args, index);
    return reading == IntegerReading::Position ? number.asPosition() : number.asInteger();
}

double requireNumericArgument(const char* name, const Arguments& args, size_t index) {
    return requireNumber(name, args, index).asFloat();
}

}  // namespace eskarn::ruby
