// Values on their way between scripts and the host. Tables are copied; only functions are shared.

#include "lua/engine/interpreter.h"
#include "lua/values/operators.h"
#include "lua/values/table_walk.h"
#include "runtime/ek/scope_exit.h"

namespace eskarn::lua {
namespace {

// Ends a conversion for native objects, iterators, tables that contain themselves and nesting too
// deep for the native stack. The error carries no script line, because the conversion functions
// are not told one.
[[noreturn]] void failToBridge() {
    throw ek::runtime_error("value cannot be bridged out of EskarnLua");
}

// The host's maps have text keys only, so text that reads as an integer stands for that integer.
TableKey keyFromText(const ek::string& text) {
    // Left unset, and read only if the parse succeeds: "12" becomes the integer key 12, while
    // "name" stays text.
    long long integer;
    return parseInteger(text.c_str(), text.size(), 10, integer) ? Value::makeInteger(integer) : Value(text);
}

// The host's strings are copies, and a script may have made one as large as memory allows.
ek::string copyText(ek::string_view text) {
    // Appending with a checked call turns a lack of memory into failOutOfMemory's error, which
    // names what was being done.
    ek::string copy;
    if (!copy.try_append(text)) failOutOfMemory("copying a string");
    return copy;
}

// Calls valueToPublic for each element, which comes back here for nested tables. The mark on the
// table detects cycles only: a table reached twice side by side is unmarked in between, and so is
// copied twice.
LuaValue tableToPublic(Table& table) {
    // Tested before the mark is set, so a refused inner visit leaves the mark to the outer
    // conversion that owns it.
    if (table.isBeingConverted || !ek::stack_has_room()) failToBridge();
    table.isBeingConverted = true;
    // Runs on an exception too. A mark left behind would make every later conversion of this table
    // fail.
    const ek::scope_exit done([&] { table.isBeingConverted = false; });

    // A plain sequence such as {10, 20} becomes an array. Other tables become maps with their keys
    // written as text, so key 3 turns into "3", which keyFromText reads as an integer again on the
    // way back.
    const bool isSequence = table.isPlainSequence();
    LuaValue result = isSequence ? LuaValue::makeArray() : LuaValue::makeMap();
    TableWalk walk(table);
    TableKey key;
    while (const Value* value = walk.next(key)) {
        LuaValue converted = LuaVM::Impl::valueToPublic(*value);
        if (isSequence) {
            if (!result.asArray().try_push_back(ek::move(converted))) failOutOfMemory(kCollectingValues);
        } else {
            LuaValue::Map& map = result.asMap();
            if (!map.try_reserve(map.size() + 1)) failOutOfMemory(kCollectingValues);
            map[key.toString()] = ek::move(converted);
        }
    }
    return result;
}

}  // namespace

// A function made by another interpreter names globals by that one's slots. It must not reach beyond ours.
Value LuaVM::Impl::admitFunction(const ek::shared_ptr<LuaFunctionHandle>& handle) {
    if (handle && handle->globalSlotCount > globalValues.size()) globalValues.resize(handle->globalSlotCount);
    return makeFunctionValue(handle);
}

Value LuaVM::Impl::publicToValue(const LuaValue& value) {
    switch (value.tag()) {
        case LuaValue::Tag::Nil: return Value();
        case LuaValue::Tag::Integer: return Value::makeInteger(value.asInteger());
        case LuaValue::Tag::Float: return Value::makeFloat(value.asFloat());
        case LuaValue::Tag::Boolean: return Value::makeBoolean(value.asBoolean());
        case LuaValue::Tag::String: return Value(value.asString());
        case LuaValue::Tag::Function: return admitFunction(value.asFunction());
        case LuaValue::Tag::Array:
        case LuaValue::Tag::Map: break;
    }
    // Nested arrays and maps take one level of native recursion each; plain values have returned
    // by now.
    requireRoomToRecurse();
    Value result = makeTable();
    Table& table = result.as<Table>();
    if (value.tag() == LuaValue::Tag::Array) {
        // Script positions start at 1, so the host's element 0 lands at key 1. A nil element still
        // uses up its position.
        size_t position = 0;
        for (const LuaValue& element : value.asArray()) table.setAt(++position, publicToValue(element));
    } else {
        for (const auto& [key, entry] : value.asMap()) table.set(keyFromText(key), publicToValue(entry));
    }
    return result;
}

LuaValue LuaVM::Impl::valueToPublic(const Value& value) {
    switch (value.tag()) {
        case ValueTag::Nil: return nullptr;
        case ValueTag::Integer: return value.integer();
        case ValueTag::Float: return value.asFloat();
        case ValueTag::Boolean: return value.isTruthy();
        case ValueTag::String: return copyText(value.text());
        case ValueTag::Table: return tableToPublic(value.as<Table>());
        case ValueTag::Function: return value.as<LuaFunctionHandle>().self;
        case ValueTag::NativeObject:
        case ValueTag::Iterator: break;
    }
    failToBridge();
}

// Each in its place, nils among them.
LuaValue::Array LuaVM::Impl::valuesToPublic(ValueSpan values) {
    LuaValue::Array converted;
    // With all the room reserved here, push_back in the loop has no need to grow the array.
    if (!converted.try_reserve(values.size())) failOutOfMemory(kCollectingValues);
    for (const Value& value : values) converted.push_back(valueToPublic(value));
    return converted;
}

void LuaVM::Impl::bindFunction(const ek::string& name, HostFunction callback) {
    auto adapter = [name, callback = ek::move(callback)](LuaVM& vm, ValueSpan arguments,
                                                         unsigned int line) -> MultiValue {
        // Copying lets the callback run scripts on this interpreter without losing its arguments.
        // It happens outside the try, so a failed conversion is not reported under the callback's
        // name.
        const LuaValue::Array converted = valuesToPublic(arguments);
        try {
            return of(vm).publicToValue(callback(vm, converted));
        } catch (const RuntimeError&) {
            // Passed on unchanged, so an error from a script that the callback ran does not get
            // this function's name and line as well.
            throw;
        } catch (const ek::exception& error) {
            failRuntime(line, name + ": " + error.what());
        }
    };
    setGlobalValue(name, makeNativeFunction(name, ek::move(adapter)));
}

}  // namespace eskarn::lua
