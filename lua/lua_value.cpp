// The accessors and the text form of the host's values.

#include "lua/lua_value.h"

#include "lua/values/errors.h"
#include "lua/values/function.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/exception.h"

namespace eskarn::lua {
namespace {

// The text holds the script's strings, as many times as a table names them, so it may not fit.
void append(ek::string& text, ek::string_view piece) {
    if (!text.try_append(piece)) failOutOfMemory("showing a value");
}

void appendText(ek::string& text, const LuaValue& value);

void appendArray(ek::string& text, const LuaValue::Array& elements) {
    const char* separator = "";
    append(text, "[");
    for (const LuaValue& element : elements) {
        append(text, ek::exchange(separator, ", "));
        appendText(text, element);
    }
    append(text, "]");
}

void appendMap(ek::string& text, const LuaValue::Map& entries) {
    const char* separator = "";
    append(text, "{");
    for (const auto& [key, value] : entries) {
        append(text, ek::exchange(separator, ", "));
        append(text, key);
        append(text, ": ");
        appendText(text, value);
    }
    append(text, "}");
}

// This needs less stack for each level than the conversion that built the value did, and that one is guarded.
void appendText(ek::string& text, const LuaValue& value) {
    if (value.tag() == LuaValue::Tag::Array) return appendArray(text, value.asArray());
    if (value.tag() == LuaValue::Tag::Map) return appendMap(text, value.asMap());
    if (value.tag() == LuaValue::Tag::String) return append(text, value.asString());
    append(text, value.toString());
}

}  // namespace

LuaValue::LuaValue(Array elements) : data(ek::make_shared<Array>(ek::move(elements))) {}
LuaValue::LuaValue(Map entries) : data(ek::make_shared<Map>(ek::move(entries))) {}

LuaValue LuaValue::makeArray() {
    return Array();
}
LuaValue LuaValue::makeMap() {
    return Map();
}

bool LuaValue::isTruthy() const {
    return tag() == Tag::Boolean ? asBoolean() : !isNil();
}

ek::string LuaValue::toString() const {
    switch (tag()) {
        case Tag::Nil: return "nil";
        case Tag::Integer: return ek::to_string(asInteger());
        case Tag::Float: return ek::to_string(asFloat());
        case Tag::Boolean: return asBoolean() ? "true" : "false";
        case Tag::String: break;
        case Tag::Function: return "[function " + displayName(asFunction().get()) + "]";
        case Tag::Array:
        case Tag::Map: break;
    }
    ek::string text;
    appendText(text, *this);
    return text;
}

template <class Payload>
const Payload& LuaValue::require(const char* message) const {
    const Payload* payload = ek::get_if<Payload>(&data);
    if (!payload) throw ek::runtime_error(message);
    return *payload;
}

long long LuaValue::asInteger() const {
    if (tag() == Tag::Float) return ek::truncate_or_lowest<long long>(asFloat());
    if (tag() == Tag::Boolean) return asBoolean();
    return require<long long>("value is not numeric");
}

double LuaValue::asFloat() const {
    return tag() == Tag::Float ? ek::get<double>(data) : static_cast<double>(asInteger());
}

bool LuaValue::asBoolean() const {
    return require<bool>("value is not boolean");
}

const ek::string& LuaValue::asString() const {
    return require<ek::string>("value is not a string");
}

LuaValue::Array& LuaValue::asArray() {
    return *require<ek::shared_ptr<Array>>("value is not an array");
}

const LuaValue::Array& LuaValue::asArray() const {
    return const_cast<LuaValue*>(this)->asArray();
}

LuaValue::Map& LuaValue::asMap() {
    return *require<ek::shared_ptr<Map>>("value is not a map");
}

const LuaValue::Map& LuaValue::asMap() const {
    return const_cast<LuaValue*>(this)->asMap();
}

const ek::shared_ptr<LuaFunctionHandle>& LuaValue::asFunction() const {
    return require<ek::shared_ptr<LuaFunctionHandle>>("value is not a function");
}

}  // namespace eskarn::lua
