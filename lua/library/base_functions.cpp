// The global functions.

#include <limits.h>

#include "lua/library/builtin.h"
#include "lua/values/iterator.h"
#include "lua/values/operators.h"
#include "runtime/base/cstdlib.h"

namespace eskarn::lua {
namespace {

MultiValue toString(const NativeCall& call) {
    return call[0].isString() ? call[0] : Value(call[0].toString());
}

// What cannot be converted gives nil, not an error. A number is returned as it is, before the base
// is even looked at.
MultiValue toNumber(const NativeCall& call) {
    if (call[0].isNumber()) return call[0];
    if (!call[0].isString()) return Value();
    const long long base = call.has(1) ? call.requireInteger(1) : 10;
    // Checked before the cast to int: 4294967306 could otherwise be narrowed to 10 and pass for
    // decimal.
    if (base < INT_MIN || base > INT_MAX) return Value();

    const ek::shared_string& text = call[0].string();
    long long integer;
    if (parseInteger(text.c_str(), text.size(), static_cast<int>(base), integer))
        return Value::makeInteger(integer);
    // Only base 10 goes on to read fractions and exponents. Empty text has to stop here: strtod
    // would consume nothing, `end` would equal text.end(), and the result would be 0 instead of
    // nil.
    if (base != 10 || text.empty()) return Value();

    char* end = nullptr;
    const double number = strtod(text.c_str(), &end);
    // The number must reach to the end of the text, so "1.5x" gives nil.
    return end == text.end() ? numericResult(number) : Value();
}

MultiValue typeOf(const NativeCall& call) {
    return Value(describeValueType(call[0]));
}

// On success all the arguments are passed on, the tested value and the message included, so a call
// can be wrapped in assert without losing results.
MultiValue assertTruth(const NativeCall& call) {
    if (!call[0].isTruthy()) call.fail(call.has(1) ? call[1].toString() : "assertion failed!");
    return MultiValue::copyOf(call.arguments);
}

// The second argument, a level, is accepted and ignored.
MultiValue raiseError(const NativeCall& call) {
    // The error value is turned into text here, so a table given to error does not reach the
    // handler as a table.
    call.fail(call.has(0) ? call[0].toString() : "error");
}

// The first argument is the callee and the rest are its arguments. The minimum of 1 in the table
// below guarantees that there is a first one to split off.
MultiValue protectedCall(const NativeCall& call) {
    return call.vm.callProtected(call[0], call.arguments.subspan(1), call.line);
}

MultiValue pairs(const NativeCall& call) {
    return makePairsIterator(call.requireTable(0));
}

MultiValue ipairs(const NativeCall& call) {
    return makeIpairsIterator(call.requireTable(0));
}

// Name, fewest and most arguments, function. The count is checked before the function runs, so one
// with a minimum of 1 may read call[0] at once, while raiseError has to ask has(0).
constexpr Builtin kBuiltins[] = {
    {"tostring", 1, 1, toString}, {"tonumber", 1, 2, toNumber},
    {"type", 1, 1, typeOf},       {"assert", 1, kAnyNumber, assertTruth},
    {"error", 0, 2, raiseError},  {"pcall", 1, kAnyNumber, protectedCall},
    {"pairs", 1, 1, pairs},       {"ipairs", 1, 1, ipairs},
};

}  // namespace

constexpr BuiltinList kBaseFunctions = kBuiltins;

// Bound as a host function, which is why it shows the contents of tables and refuses files and iterators.
LuaValue print(LuaVM&, const ek::vector<LuaValue>& arguments) {
    const char* separator = "";
    for (const LuaValue& argument : arguments) {
        // The exchange yields "" the first time and a tab from then on, so tabs stand only between
        // arguments.
        writeEskarnBootText(ek::exchange(separator, "\t"));
        if (argument.tag() == LuaValue::Tag::String) {
            writeEskarnBootText(argument.asString());  // without another copy
        } else {
            writeEskarnBootText(argument.toString());
        }
    }
    writeEskarnBootText("\n");
    return nullptr;
}

}  // namespace eskarn::lua
