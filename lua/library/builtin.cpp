// The argument checks that all builtins share.

#include "lua/library/builtin.h"

#include "lua/values/operators.h"
#include "runtime/base/console.h"

namespace eskarn::lua {
namespace {

// The complaint follows the name directly and so brings its own leading space, as in "pairs
// expects a table".
[[noreturn]] void failCheck(const NativeCall& call, const char* complaint) {
    call.fail(ek::string(call.name) + complaint);
}

// Unlike the other checks, this one raises an error without a line of its own.
[[noreturn]] void failArgumentCount(const Builtin& builtin) {
    std::ostringstream message;
    message << builtin.name << " expects ";
    if (builtin.minimum == builtin.maximum) {
        message << builtin.minimum << (builtin.minimum == 1 ? " argument" : " arguments");
    } else if (builtin.maximum == kAnyNumber) {
        message << "at least " << builtin.minimum << " arguments";
    } else {
        message << "between " << builtin.minimum << " and " << builtin.maximum << " arguments";
    }
    throw ek::runtime_error(message.str());
}

// Both limits are inclusive. kAnyNumber needs no case of its own here; it serves as a very high
// maximum.
void requireArgumentCount(const Builtin& builtin, size_t count) {
    if (count < builtin.minimum || count > builtin.maximum) failArgumentCount(builtin);
}

}  // namespace

// The reference returned points into the arguments, which may lie on the value stack. Don't keep
// it across a call back into the interpreter, which can move them.
const Value& NativeCall::requireNumber(size_t index) const {
    if (!(*this)[index].isNumber()) failCheck(*this, " expects a numeric argument");
    return arguments[index];
}

const ek::shared_string& NativeCall::requireString(size_t index) const {
    if (!(*this)[index].isString()) failCheck(*this, " expects a string argument");
    return arguments[index].string();
}

Table& NativeCall::requireTable(size_t index) const {
    if (!(*this)[index].is<Table>()) failCheck(*this, " expects a table");
    return arguments[index].as<Table>();
}

// The first check makes the cast valid, the second tells one kind of native object from another.
// Each has its own message.
NativeObject& NativeCall::requireUserData(size_t index, NativeObject::Kind kind) const {
    if (!(*this)[index].is<NativeObject>()) failCheck(*this, " expects userdata");
    NativeObject& object = arguments[index].as<NativeObject>();
    if (object.kind != kind) failCheck(*this, " received the wrong userdata type");
    return object;
}

// The reading matters only for floats: as a Position they are truncated by ek::truncate_position,
// otherwise asInteger converts them. Integers take the same way in both.
long long NativeCall::requireInteger(size_t index, IntegerReading reading) const {
    const Value& number = requireNumber(index);
    if (reading == IntegerReading::Position && !number.isInteger())
        return ek::truncate_position<long long>(number.asFloat());
    return number.asInteger();
}

// Turns a position counted from 1 into an offset counted from 0: 3 gives 2, while 0, -5 and a
// missing argument give 0. Raising to 1 before subtracting also keeps the smallest integer from
// overflowing. There is no upper limit, so the caller must compare the offset with the length of
// its text.
size_t NativeCall::startOffset(size_t index) const {
    return has(index) ? static_cast<size_t>(ek::max(requireInteger(index, IntegerReading::Position), 1LL) - 1)
                      : 0;
}

// The lambda holds `builtin` by reference, so the entry must outlive the function value, as the
// constant tables do. Error messages use builtin.name, whatever shownName says.
Value makeBuiltinValue(const Builtin& builtin, const ek::string& shownName) {
    return makeNativeFunction(shownName, [&builtin](LuaVM& vm, ValueSpan arguments, unsigned int line) {
        requireArgumentCount(builtin, arguments.size());
        return builtin.function({LuaVM::Impl::of(vm), builtin.name, arguments, line});
    });
}

void writeEskarnBootText(ek::string_view text) {
    ek_lua_write(text.data(), text.size());
}

// Writes the values back to back, with no separators or newline, and flushes once after the last.
void writeAndFlush(ValueSpan values) {
    for (const Value& value : values) writeEskarnBootText(TextOf(value));
    ek_lua_flush_output();
}

}  // namespace eskarn::lua
