// The value that scripts compute with: a tag and one word.
//
// Strings are immutable as far as a script can tell, so a copy shares the text just as it shares a table.
// Nothing here throws, which lets the evaluator handle values without registering exception frames.
#pragma once

#include "lua/values/counted.h"
#include "runtime/base/checked.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/string.h"

namespace eskarn::lua {

// From String on, the payload is counted.
enum class ValueTag : uint8_t {
    Nil,
    Integer,
    Float,
    Boolean,
    String,
    Table,
    Function,
    NativeObject,
    Iterator
};

class Value {
public:
    constexpr Value() noexcept {}
    explicit Value(ek::string_view text) noexcept : tag_(ValueTag::String), string_(text) {}

    // Shares a Table, LuaFunctionHandle, NativeObject or IteratorState.
    template <class Object>
    requires requires { Object::kTag; }
    explicit Value(Object* object) noexcept : tag_(Object::kTag), object_(object) { object_->retain(); }

    static Value makeInteger(long long integer) noexcept { return Value(ValueTag::Integer, integer); }
    static Value makeCount(size_t count) noexcept { return makeInteger(static_cast<long long>(count)); }
    static Value makeBoolean(bool boolean) noexcept { return Value(ValueTag::Boolean, boolean); }
    static Value makeFloat(double number) noexcept {
        return Value(ValueTag::Float, __builtin_bit_cast(long long, number));
    }

    Value(const Value& other) noexcept : tag_(other.tag_), bits_(other.bits_) {
        if (tag_ < ValueTag::String) return;
        if (tag_ == ValueTag::String) {
            new (&string_) ek::shared_string(other.string_);
        } else {
            object_->retain();
        }
    }
    Value(Value&& other) noexcept : tag_(ek::exchange(other.tag_, ValueTag::Nil)), bits_(other.bits_) {}
    constexpr ~Value() {
        if (tag_ >= ValueTag::String) releasePayload();
    }

    // The old content is released last: the new one may have come out of it.
    Value& operator=(Value other) noexcept {
        ek::swap(tag_, other.tag_);
        ek::swap(bits_, other.bits_);
        return *this;
    }
    void setInteger(long long integer) noexcept { *this = makeInteger(integer); }
    void setBoolean(bool boolean) noexcept { *this = makeBoolean(boolean); }

    ValueTag tag() const noexcept { return tag_; }
    bool isNil() const noexcept { return tag_ == ValueTag::Nil; }
    bool isInteger() const noexcept { return tag_ == ValueTag::Integer; }
    bool isNumber() const noexcept { return isInteger() || tag_ == ValueTag::Float; }
    bool isString() const noexcept { return tag_ == ValueTag::String; }
    bool isTruthy() const noexcept { return tag_ == ValueTag::Boolean ? bits_ != 0 : !isNil(); }
    template <class Object>
    bool is() const noexcept {
        return tag_ == Object::kTag;
    }

    // The payload. The caller has looked at the tag.
    long long integer() const noexcept { return bits_; }
    ek::shared_string& string() noexcept { return string_; }
    const ek::shared_string& string() const noexcept { return string_; }
    ek::string_view text() const noexcept { return string_.view(); }
    const void* identity() const noexcept { return object_; }
    template <class Object>
    Object& as() const noexcept {
        return static_cast<Object&>(*object_);
    }

    // Of a number of either kind. A float is cut toward zero; one that does not fit gives the lowest integer.
    long long asInteger() const noexcept {
        return isInteger() ? bits_ : ek::truncate_or_lowest<long long>(asFloat());
    }
    double asFloat() const noexcept {
        return isInteger() ? static_cast<double>(bits_) : __builtin_bit_cast(double, bits_);
    }

    // What tostring gives: a table shows its address, not its contents.
    ek::string toString() const noexcept;

private:
    Value(ValueTag tag, long long bits) noexcept : tag_(tag), bits_(bits) {}

    void releasePayload() noexcept {
        if (tag_ == ValueTag::String) {
            string_.~shared_string();
        } else {
            object_->release();
        }
    }

    ValueTag tag_ = ValueTag::Nil;
    union {
        long long bits_ = 0;  // an integer, a boolean or a double's bits; also how any payload is moved
        ek::shared_string string_;
        Counted* object_;
    };
};

static_assert(sizeof(ek::shared_string) <= sizeof(long long));

// For functions that return a reference and have nothing to refer to.
inline constexpr Value kNil;

// The name that type() gives and that messages use.
const char* describeValueType(const Value& value) noexcept;

}  // namespace eskarn::lua
