// Output, conversions, the clock and `load`.
#include "rosk/image.h"
#include "rosk/library/builtins.h"
#include "rosk/numbers.h"
#include "rosk/text.h"
#include "runtime/base/console.h"
#include "runtime/ek/chrono.h"

namespace eskarn::ruby {
namespace {

// The text is complete before any of it is written, so a value that cannot be shown leaves no half line.
RubyValue writeValues(const Arguments& values, const char* separator, const char* ending) {
    TextBuilder text;
    text.addJoined(values, separator);
    text.add(ending);
    writeEskarnBootText(text.view());
    ek_lua_flush_output();
    return nullptr;
}

RubyValue integerOrNil(const ek::string& text, int base) {
    long long value = 0;
    return parseIntegerString(text, base, value) ? RubyValue(value) : RubyValue();
}

}  // namespace

RubyValue builtinPuts(const BuiltinCall& call) {
    return writeValues(call.args, " ", "\n");
}

RubyValue builtinPrint(const BuiltinCall& call) {
    return writeValues(call.args, "", "");
}

RubyValue builtinLen(const BuiltinCall& call) {
    const RubyValue& value = call.args[0];
    if (value.isString()) return countValue(value.asString().size());
    if (value.isArray()) return countValue(value.asArray().size());
    if (value.isMap()) return countValue(value.asMap().size());
    fail("len expects a string, array, or map");
}

// Programs have no real clock: this one counts its own readings, a millisecond each.
RubyValue builtinTimeMs(const BuiltinCall&) {
    return static_cast<long long>(ek::chrono::detail::next_clock_tick());
}

RubyValue builtinToS(const BuiltinCall& call) {
    return textOf(call.args[0]);
}

RubyValue builtinToNumber(const BuiltinCall& call) {
    const RubyValue& value = call.args[0];
    if (value.isNumeric()) return numericResult(value.asFloat());
    if (!value.isString()) return nullptr;

    const ek::string text = plainString(call.string(0));
    if (call.has(1)) {
        const int base = static_cast<int>(call.integer(1));
        if (base < 2 || base > 36) fail("to_number base must be between 2 and 36");
        return integerOrNil(text, base);
    }
    if (text.find_first_of(".eE") == ek::string::npos) return integerOrNil(text, 10);
    double number = 0;
    return parseFloatString(text, number) ? numericResult(number) : RubyValue();
}

// Values are freed when their last reference goes.
RubyValue builtinCollectGarbage(const BuiltinCall&) {
    return nullptr;
}

RubyValue builtinLoad(const BuiltinCall& call) {
    constexpr char kName[] = "<load>";
    const ek::string source = plainString(call.string(0));
    const ek::string chunkName = plainString(call.has(1) ? call.string(1) : kName);
    const auto program =
        ek::make_shared<Program>(deserializeProgram(call.vm.compileScript(source, chunkName)));
    return makeFunctionValue(makeScriptFunction(kName, kMainFunction, program));
}

}  // namespace eskarn::ruby
