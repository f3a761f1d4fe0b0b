// What a builtin is: a row in its library's table, and a function of one NativeCall.
//
// An optional argument is recognised by the argument count, so an explicit nil is an argument. Nothing is
// converted between strings and numbers.
#pragma once

#include "lua/engine/interpreter.h"
#include "lua/values/native_object.h"

namespace eskarn::lua {

// How an integer argument reads a float beyond the integer range. A plain number (an exit code, a base)
// becomes the lowest integer, as Value::asInteger converts it; a position or count holds at the nearer end
// of the range, so that past it still means "as far as there is".
enum class IntegerReading : uint8_t { Number, Position };

// One call of a builtin. Arguments count from 0, and a failed check raises its error at the call's line.
//
// The arguments lie on the value stack, which moves when it grows. A builtin that calls back into the
// walker (callValue) must copy what it still needs of them afterwards before the first such call.
struct NativeCall {
    bool has(size_t index) const { return index < arguments.size(); }
    const Value& operator[](size_t index) const { return has(index) ? arguments[index] : kNil; }

    const Value& requireNumber(size_t index) const;
    // A float is cut toward zero.
    long long requireInteger(size_t index, IntegerReading reading = IntegerReading::Number) const;
    const ek::shared_string& requireString(size_t index) const;
    Table& requireTable(size_t index) const;
    NativeObject& requireUserData(size_t index, NativeObject::Kind kind) const;

    // An optional position counted from 1, as an offset from 0. Anything below 1 means the start.
    size_t startOffset(size_t index) const;

    [[noreturn]] void fail(const ek::string& message) const { failRuntime(line, message); }

    LuaVM::Impl& vm;
    const char* name;
    ValueSpan arguments;
    unsigned int line;
};

inline constexpr size_t kAnyNumber = SIZE_MAX;

struct Builtin {
    const char* name;  // as in messages: "string.sub"
    size_t minimum;    // of arguments
    size_t maximum;
    MultiValue (*function)(const NativeCall&);
};

// A function value, shown as `shownName`, that checks the argument count and then runs the builtin.
Value makeBuiltinValue(const Builtin& builtin, const ek::string& shownName);

// How an operation that is allowed to fail says so: nil and a message.
inline MultiValue softFailure(ek::string_view message) {
    return {Value(), Value(message)};
}

void writeEskarnBootText(ek::string_view text);
// Writes the values without separators, then ends any partial line so that it shows at once.
void writeAndFlush(ValueSpan values);

LuaValue print(LuaVM& vm, const ek::vector<LuaValue>& arguments);

// Each in the order in which pairs visits it.
using BuiltinList = ek::span<const Builtin>;
extern const BuiltinList kBaseFunctions, kStringLibrary, kTableLibrary, kMathLibrary, kIoLibrary, kOsLibrary;

}  // namespace eskarn::lua
