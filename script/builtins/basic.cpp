// Printing, converting and naming values.
#include "runtime/base/console.h"
#include "runtime/base/cstdlib.h"
#include "runtime/base/digits.h"
#include "runtime/base/math.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

// What the digits that end at `end` say, however many there are: exact while it is within an int's range.
double magnitudeInBase(const char* start, const char* end, int base) {
    const char* first = end;
    while (first != start && ek::digit_from_char(first[-1]) >= 0 && ek::digit_from_char(first[-1]) < base)
        --first;
    double magnitude = 0;
    for (const char* digit = first; digit != end; ++digit)
        magnitude = magnitude * base + ek::digit_from_char(*digit);
    return magnitude;
}

// As decimal text does, a whole number too large for an int becomes a float, and one too large for a float
// nil: the text never reads as another number. strtol only checks the form (blanks, sign, prefix, digits);
// its value wraps, so the digits give the number.
Variable parseInBase(const ek::shared_string& text, int base) {
    char* end = nullptr;
    (void)strtol(text.c_str(), &end, base);
    if (text.empty() || end != text.end()) return Variable();
    const double magnitude = magnitudeInBase(text.c_str(), end, base);
    const double value = text.view().find('-') == ek::string_view::npos ? magnitude : -magnitude;
    if (value >= INT32_MIN && value <= INT32_MAX) return Variable(static_cast<int>(value));
    const auto real = static_cast<float>(value);
    if (isinf(real)) return Variable();
    return Variable(real);
}

// A whole number too large for an int becomes a float, and one too large for a float nil.
Variable parseDecimal(ek::string_view text) {
    if (int whole = 0; parseIntStrict(text, whole)) return Variable(whole);
    if (float real = 0; parseFloatStrict(text, real) && !isinf(real)) return Variable(real);
    return Variable();
}

// Scripts see fewer types than the interpreter's own messages name.
const char* scriptTypeName(VarType type) {
    switch (type) {
        case VarType::Int:
        case VarType::Float: return "number";
        case VarType::Raw:
        case VarType::Pointer: return "userdata";
        case VarType::Bool: return "boolean";
        case VarType::Array:
        case VarType::MultiValue: return "table";
        default: return typeName(type);
    }
}

}  // namespace

Variable printFunction(EskarnScript&, Arguments args) {
    ek::string line;
    for (const Variable& value : args) {
        if (&value != args.begin()) appendText(line, " ");
        appendVariableStringFast(line, value);
    }
    ek_lua_write(line.data(), line.size());
    ek_lua_writeline();
    return Variable(0);
}

Variable toStringFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "toString function requires exactly 1 argument");
    if (args[0].isString()) return args[0];
    if (args[0].isInt()) return Variable(IntText(args[0].asInt()).view());
    return stringValue(args[0].toString());
}

Variable toNumberFunction(EskarnScript&, Arguments args) {
    require(countBetween(args, 1, 2), "toNumber(x[, base]) requires 1 or 2 arguments");
    const Variable& value = args[0];
    const int base = args.size() > 1 ? toInt(args[1]) : 10;
    if (!ek::is_valid_base(base)) return Variable();
    if (value.isString())
        return base == 10 ? parseDecimal(value.text()) : parseInBase(value.asString(), base);
    if (value.isBool()) return Variable(toInt(value));
    return value.isNumeric() ? value : Variable();
}

Variable typeOfFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "typeOf(x) requires exactly 1 argument");
    return Variable(scriptTypeName(args[0].type()));
}

// A value is freed with its last reference, and a table's key order with the table: nothing is left over.
Variable collectGarbageFunction(EskarnScript&, Arguments) {
    return Variable();
}

}  // namespace eskarn::script
