// The texts of values and of their types.

#include "lua/values/value.h"

#include "lua/values/function.h"
#include "runtime/ek/stream.h"

namespace eskarn::lua {

namespace {

ek::string describeObject(const Value& value) noexcept {
    if (value.is<LuaFunctionHandle>()) return "function: " + displayName(&value.as<LuaFunctionHandle>());
    return (std::ostringstream() << describeValueType(value) << ": " << value.identity()).str();
}

}  // namespace

ek::string Value::toString() const noexcept {
    switch (tag_) {
        case ValueTag::Nil: return "nil";
        case ValueTag::Integer: return ek::to_string(integer());
        case ValueTag::Float: return ek::to_string(asFloat());
        case ValueTag::Boolean: return isTruthy() ? "true" : "false";
        case ValueTag::String: return ek::string(text());
        default: return describeObject(*this);
    }
}

const char* describeValueType(const Value& value) noexcept {
    // In the order of ValueTag.
    static constexpr const char* kNames[] = {"nil",   "number",   "number",   "boolean", "string",
                                             "table", "function", "userdata", "iterator"};
    return kNames[static_cast<size_t>(value.tag())];
}

}  // namespace eskarn::lua
