// Script values.
//
// A Variable is two words and never allocates to be copied. Arrays, tables, functions and multivalues are
// shared by reference count. Strings behave as values: their bytes are shared until one holder changes them.
// The counts do not find cycles, so a container that holds itself is never freed.
#pragma once

#include <stdint.h>

#include "runtime/base/checked.h"
#include "runtime/ek/release.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/span.h"
#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/utility.h"
#include "runtime/ek/vector.h"

namespace eskarn::script {

// Scalars come first and the types that own something last, so one comparison tells each group.
enum class VarType : uint32_t {
    Not,
    Int,
    Float,
    Bool,
    Pointer,
    String,
    Raw,
    Array,
    MultiValue,
    Table,
    Function
};

class Variable;
class ScriptTable;
struct FastScalarValue;
struct ScriptCallable;

using Arguments = ek::span<const Variable>;

// The base of everything that Variables share.
struct SharedObject : ek::releasable {
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    size_t references = 1;
    bool beingPrinted = false;
};

// With trivial_abi a Variable is passed and returned in two registers, although it has a destructor.
class [[clang::trivial_abi]] Variable {
public:
    constexpr Variable() noexcept : tag_(VarType::Not), bits_(0) {}
    explicit Variable(int value) noexcept : tag_(VarType::Int), bits_(static_cast<uint32_t>(value)) {}
    explicit Variable(float value) noexcept
        : tag_(VarType::Float), bits_(__builtin_bit_cast(uint32_t, value)) {}
    explicit Variable(bool value) noexcept : tag_(VarType::Bool), bits_(value) {}
    explicit Variable(ek::shared_string text) noexcept : tag_(VarType::String) {
        new (&bits_) ek::shared_string(ek::move(text));
    }
    explicit Variable(ek::string_view text) : Variable(ek::shared_string(text)) {}
    explicit Variable(const ek::string& text) : Variable(ek::string_view(text)) {}
    explicit Variable(const char* text) : Variable(ek::string_view(text)) {}
    explicit Variable(ek::vector<Variable> elements);  // an array

    static Variable makeArray();
    static Variable makeTable();
    static Variable makeMulti(ek::vector<Variable> values);
    static Variable makeMulti(Variable first, Variable second);
    static Variable makeFunction();  // its callable is blank, for the caller to fill in
    static Variable makeRaw(ek::string_view bytes);
    static Variable makePointer(void* address);

    Variable(const Variable& other) noexcept : tag_(other.tag_), bits_(other.bits_) {
        if (holdsObject()) {
            ++object()->references;
        } else if (ownsPayload()) {
            new (&bits_) ek::shared_string(other.asString());
        }
    }
    Variable(Variable&& other) noexcept
        : tag_(ek::exchange(other.tag_, VarType::Not)), bits_(ek::exchange(other.bits_, 0)) {}

    // By value, so the source may be an element of the very container that this assignment lets go of.
    Variable& operator=(Variable other) noexcept {
        ek::swap(tag_, other.tag_);
        ek::swap(bits_, other.bits_);
        return *this;
    }

    [[gnu::always_inline]] ~Variable() {
        if (ownsPayload()) release(tag_, bits_);
    }

    VarType type() const { return tag_; }
    bool isNil() const { return tag_ == VarType::Not; }
    bool isInt() const { return tag_ == VarType::Int; }
    bool isFloat() const { return tag_ == VarType::Float; }
    bool isBool() const { return tag_ == VarType::Bool; }
    bool isString() const { return tag_ == VarType::String; }
    bool isArray() const { return tag_ == VarType::Array; }
    bool isTable() const { return tag_ == VarType::Table; }
    bool isMulti() const { return tag_ == VarType::MultiValue; }
    bool isFunction() const { return tag_ == VarType::Function; }
    bool isNumeric() const { return isInt() || isFloat() || isBool(); }

    // The payloads. Each requires the matching type.
    int asInt() const { return static_cast<int>(bits_); }
    float asFloat() const { return __builtin_bit_cast(float, static_cast<uint32_t>(bits_)); }
    bool asBool() const { return bits_ != 0; }
    const ek::shared_string& asString() const { return reinterpret_cast<const ek::shared_string&>(bits_); }
    ek::shared_string& asString() { return reinterpret_cast<ek::shared_string&>(bits_); }
    ek::string_view text() const { return asString().view(); }
    ek::vector<Variable>& asArray() const;
    const ek::vector<Variable>& asMulti() const { return asArray(); }
    ScriptTable& asTable() const;        // defined in table.h
    ScriptCallable& asFunction() const;  // defined in callable.h

    // Whether two values of one shared type, or two pointers, are the same thing.
    bool isSameObject(const Variable& other) const { return bits_ == other.bits_; }

    ek::string toString() const;

private:
    Variable(VarType tag, SharedObject* object) noexcept
        : tag_(tag), bits_(reinterpret_cast<uintptr_t>(object)) {}

    SharedObject* object() const { return reinterpret_cast<SharedObject*>(bits_); }
    bool ownsPayload() const { return tag_ >= VarType::String; }
    bool holdsObject() const { return tag_ >= VarType::Array; }

    // Given the fields and not the Variable, which may then stay in registers.
    static void release(VarType tag, uint64_t bits) noexcept;

    friend Variable fastScalarToVariable(FastScalarValue scalar);
    friend void appendVariableStringFast(ek::string& out, const Variable& value);

    VarType tag_;
    uint64_t bits_ = 0;  // a number, an address, or a shared_string in place
    static_assert(sizeof(ek::shared_string) <= sizeof bits_);
};

// What an array or a multivalue shares.
struct ValueList final : SharedObject {
    explicit ValueList(ek::vector<Variable> initial) : values(ek::move(initial)) {}
    ek::vector<Variable> values;
};
using MultiResult = ValueList;

inline ek::vector<Variable>& Variable::asArray() const {
    return static_cast<ValueList*>(object())->values;
}

inline Arguments asArguments(const ek::vector<Variable>& values) {
    return Arguments(values.data(), values.size());
}

ek::vector<Variable> copyOfValues(Arguments values);

// values[index], or nil past the end.
inline Variable valueOrNil(Arguments values, size_t index) {
    return index < values.size() ? values[index] : Variable();
}

// The values that `value` stands for when it is spread: those of a multivalue, else the value alone.
inline Arguments spreadValues(const Variable& value) {
    return value.isMulti() ? asArguments(value.asMulti()) : Arguments(&value, 1);
}

const char* typeName(VarType type);

// Whether a value is one of the scalars, which can be dropped without running a destructor.
inline bool ownsNothing(const Variable& value) {
    return value.type() < VarType::String;
}

// Only nil and false are false. Scalars have a rule of their own: see scalar.h.
inline bool isTruthy(const Variable& value) {
    return value.isBool() ? value.asBool() : !value.isNil();
}

// Ints, floats and bools convert; any other value throws "Expected a numeric value".
double toDouble(const Variable& value);
float toFloat(const Variable& value);
int toInt(const Variable& value);
// As toInt, but a float beyond the int range holds at the nearer end of it (ek::truncate_position): how
// builtins read a position or count and loops their bounds, which past that range still mean "as far as
// there is".
int toIntClamped(const Variable& value);

// Toward zero. NaN and anything outside the int range give the smallest int.
inline int truncateToInt(double value) {
    return ek::truncate_or_lowest<int>(value);
}

// True when the whole text is one number. An int must fit; a float that is too large is infinite.
bool parseIntStrict(ek::string_view text, int& out);
bool parseFloatStrict(ek::string_view text, float& out);

// The decimal text of an int, made without allocating.
class IntText {
public:
    explicit IntText(int value);
    ek::string_view view() const { return {digits_, size_}; }

private:
    char digits_[12];
    size_t size_;
};

// These, and toString, throw when the text does not fit in memory.
void appendIntFast(ek::string& out, int value);
void appendVariableStringFast(ek::string& out, const Variable& value);

}  // namespace eskarn::script
