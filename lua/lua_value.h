// The value type that host code exchanges with EskarnLua scripts.
//
// Copies of a LuaValue share their array, map or function. Nothing but functions is shared with a running
// script: tables are converted, element by element, each time they cross the boundary.
#pragma once

#include <stdint.h>

#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/string.h"
#include "runtime/ek/unordered_map.h"
#include "runtime/ek/variant.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// Opaque to the host, which can only hand it back.
struct LuaFunctionHandle;

class LuaValue {
public:
    using Array = ek::vector<LuaValue>;
    using Map = ek::unordered_map<ek::string, LuaValue>;  // in insertion order

    enum class Tag : uint8_t { Nil, Integer, Float, Boolean, String, Array, Map, Function };

    LuaValue() = default;
    LuaValue(decltype(nullptr)) {}
    LuaValue(int value) : data(static_cast<long long>(value)) {}
    LuaValue(long long value) : data(value) {}
    LuaValue(double value) : data(value) {}
    LuaValue(bool value) : data(value) {}
    LuaValue(const char* text) : data(ek::string(text ? text : "")) {}
    LuaValue(ek::string text) : data(ek::move(text)) {}
    LuaValue(Array elements);
    LuaValue(Map entries);
    LuaValue(const ek::shared_ptr<LuaFunctionHandle>& function) : data(function) {}

    static LuaValue makeArray();
    static LuaValue makeMap();

    Tag tag() const { return static_cast<Tag>(data.index()); }
    bool isNil() const { return tag() == Tag::Nil; }
    bool isTruthy() const;

    // Shows the contents of arrays and maps: [1, 2] and {key: value}. Throws ek::runtime_error when memory
    // runs out, since a script decides how long the text is.
    ek::string toString() const;

    // Each throws ek::runtime_error for a value of another kind. The first two take numbers and booleans.
    long long asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    const ek::string& asString() const;
    Array& asArray();
    const Array& asArray() const;
    Map& asMap();
    const Map& asMap() const;
    const ek::shared_ptr<LuaFunctionHandle>& asFunction() const;

private:
    template <class Payload>
    const Payload& require(const char* message) const;

    // The alternatives are in the order of Tag.
    ek::variant<ek::monostate, long long, double, bool, ek::string, ek::shared_ptr<Array>,
                ek::shared_ptr<Map>, ek::shared_ptr<LuaFunctionHandle>>
        data;
};

}  // namespace eskarn::lua
