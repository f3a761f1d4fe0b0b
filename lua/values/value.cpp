// The texts of values and of their types.

#include "lua/values/value.h"

#include "lua/values/function.h"
#include "runtime/ek/stream.h"

namespace eskarn::lua {

ek::string Value::toString() const noexcept {
    switch (tag_) {
        case ValueTag::Nil: return "nil";
        case ValueTag::Integer: return ek::to_string(integer());
        case ValueTag::Float: return ek::to_string(asFloat());
        case ValueTag::Boolean: return isTruthy() ? "true" : "false";
        case ValueTag::String: return ek::string(text());
        case ValueTag::Function: return "function: " + displayName(&as<LuaFunctionHandle>());
        default: return (std::ostringstream() << describeValueType(*this) << ": " << identity()).str();
    }
}

const char* describeValueType(const Value& value) noexcept {
    // In the order of ValueTag.
    static constexpr const char* kNames[] = {"nil",   "number",   "number",   "boolean", "string",
                                             "table", "function", "userdata", "iterator"};
    return kNames[static_cast<size_t>(value.tag())];
}

}  // namespace eskarn::lua
