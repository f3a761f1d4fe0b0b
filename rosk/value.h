// The one value type of EskarnRosk, for hosts and for the machine alike: a tag and one word.
//
// Arrays, maps and functions are references: a copy shares them, and even a const value lets them be changed.
// Strings are shared too, but never change while they are.
#pragma once

#include <stdint.h>

#include "rosk/errors.h"
#include "runtime/ek/release.h"
#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/string.h"
#include "runtime/ek/unordered_map.h"
#include "runtime/ek/vector.h"

namespace eskarn::ruby {

struct RubyFunctionHandle;

// How deep source, expression trees and values may nest wherever they are walked by recursion.
constexpr int kMaxNesting = 200;

class RubyValue {
    struct Counted : ek::releasable {
        size_t owners = 1;
    };

    template <typename Content>
    struct Shared final : Counted {
        explicit Shared(Content content) noexcept : content(ek::move(content)) {}
        Content content;
    };

public:
    // The numbers are the tags of an image's constants. The kinds from String on own memory.
    enum class Type : uint8_t { Nil, Integer, Float, Boolean, String, Array, Map, Function };

    using Array = ek::vector<RubyValue>;
    using Map = ek::unordered_map<ek::shared_string, RubyValue>;  // keeps the order of insertion
    using Handle = ek::shared_ptr<RubyFunctionHandle>;

    RubyValue() noexcept : RubyValue(Type::Nil, 0) {}
    RubyValue(decltype(nullptr)) noexcept : RubyValue() {}
    RubyValue(int value) noexcept : RubyValue(Type::Integer, value) {}
    RubyValue(long long value) noexcept : RubyValue(Type::Integer, value) {}
    RubyValue(bool value) noexcept : RubyValue(Type::Boolean, value) {}
    RubyValue(double value) noexcept : type(Type::Float) { storage.real = value; }
    RubyValue(ek::shared_string text) noexcept : type(Type::String) {
        new (&storage.string) ek::shared_string(ek::move(text));
    }
    RubyValue(ek::string_view text) noexcept : RubyValue(ek::shared_string(text)) {}
    RubyValue(const ek::string& text) noexcept : RubyValue(text.view()) {}
    RubyValue(const char* text) noexcept : RubyValue(ek::string_view(text)) {}
    RubyValue(Array elements) noexcept;
    RubyValue(Map entries) noexcept;

    static RubyValue makeArray() noexcept;
    static RubyValue makeMap() noexcept;
    friend RubyValue makeFunctionValue(Handle handle) noexcept;

    RubyValue(const RubyValue& other) noexcept : RubyValue(other.type, other.storage.integer) {
        if (ownsMemory()) retain(other);
    }

    // Leaves nil behind. No payload minds being moved as plain bits.
    RubyValue(RubyValue&& other) noexcept : RubyValue(other.type, other.storage.integer) {
        other.type = Type::Nil;
        other.storage.integer = 0;
    }

    // The old content goes last, since the new one may have come out of it.
    RubyValue& operator=(RubyValue other) noexcept {
        ek::swap(type, other.type);
        ek::swap(storage.integer, other.storage.integer);
        return *this;
    }

    ~RubyValue() {
        if (ownsMemory()) release(type, storage.integer);
    }

    bool isNil() const noexcept { return type == Type::Nil; }
    bool isInteger() const noexcept { return type == Type::Integer; }
    bool isNumeric() const noexcept { return type >= Type::Integer && type <= Type::Boolean; }
    bool isString() const noexcept { return type == Type::String; }
    bool isArray() const noexcept { return type == Type::Array; }
    bool isMap() const noexcept { return type == Type::Map; }
    bool isFunction() const noexcept { return type == Type::Function; }

    // Everything but nil and false.
    bool isTruthy() const noexcept { return type == Type::Boolean ? storage.integer != 0 : !isNil(); }

    // The text form. Throws for a value that is nested too deeply, or too large for memory.
    ek::string toString() const;

    // These throw for a value of another kind. The numeric ones take integers, floats and booleans.
    long long asInteger() const { return isInteger() ? storage.integer : convertToInteger(); }
    // As asInteger, but a float beyond the integer range holds at the nearer end of it: how a position or a
    // count is read, which past that range still means "as far as there is".
    long long asPosition() const { return isInteger() ? storage.integer : convertToPosition(); }
    double asFloat() const { return type == Type::Float ? storage.real : static_cast<double>(asInteger()); }
    bool asBoolean() const { return require(Type::Boolean, "value is not boolean").integer != 0; }
    const ek::shared_string& asString() const {
        return require(Type::String, "value is not a string").string;
    }
    Array& asArray() const;
    Map& asMap() const;

    // The value must be a function.
    RubyFunctionHandle* functionHandle() const noexcept {
        return static_cast<Shared<Handle>*>(storage.counted)->content.get();
    }

    union Storage {
        Storage() noexcept {}
        ~Storage() {}

        long long integer;  // also a boolean, as 0 or 1
        double real;
        ek::shared_string string;
        Counted* counted;
    };

    Type type;
    Storage storage;

private:
    RubyValue(Type type, long long bits) noexcept : type(type) { storage.integer = bits; }

    bool ownsMemory() const noexcept { return type >= Type::String; }

    void retain(const RubyValue& original) noexcept {
        if (isString()) {
            new (&storage.string) ek::shared_string(original.storage.string);
        } else {
            ++storage.counted->owners;
        }
    }

    // Takes the parts and not the value, which can then stay in registers.
    static void release(Type type, long long bits) noexcept;

    const Storage& require(Type wanted, const char* message) const {
        if (type != wanted) fail(message);
        return storage;
    }

    long long convertToInteger() const;
    long long convertToPosition() const;
};

RubyValue makeFunctionValue(RubyValue::Handle handle) noexcept;

inline RubyValue::Array& RubyValue::asArray() const {
    return static_cast<Shared<Array>*>(require(Type::Array, "value is not an array").counted)->content;
}

inline RubyValue::Map& RubyValue::asMap() const {
    return static_cast<Shared<Map>*>(require(Type::Map, "value is not a map").counted)->content;
}

}  // namespace eskarn::ruby
