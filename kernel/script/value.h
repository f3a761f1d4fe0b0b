// The values that scripts compute with.
//
// Numbers are 32 bits wide and live in the value. Everything else is a counted record: arrays, tables and
// functions are shared as far as a script can tell, while strings and raw bytes only change when they have a
// single holder and so behave like copies. Cycles are never collected.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/script/record.h"
#include "runtime/base/checked.h"
#include "runtime/ek/release.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/span.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/vector.h"

// The numbers are part of the program API: native functions see them.
enum class EsValueType : uint32_t { Nil, Int, Float, String, Raw, Bool, Pointer, Array, Table, Function };

struct EsArray;
class EsTable;
struct EsFunction;

// A record that holds other values. Releasing a long chain of them does not recurse.
struct EsHolder : ek::releasable, EsRecord {
    void dispose() noexcept final { es_delete(this); }
};

// Toward zero. A float that does not fit, or NaN, gives the smallest int.
inline int32_t es_truncate(float number) {
    return ek::truncate_or_lowest<int32_t>(number);
}

class EsValue {
public:
    constexpr EsValue() {}
    constexpr EsValue(EsValueType type, int32_t number) : type_(type), bits_(static_cast<uint32_t>(number)) {}
    // Takes over one reference.
    EsValue(EsValueType type, EsHolder* holder) : type_(type), bits_(reinterpret_cast<uintptr_t>(holder)) {}
    EsValue(EsValueType type, ek::shared_string bytes) : type_(type), bytes_(ek::move(bytes)) {}

    EsValue(const EsValue& other) : type_(other.type_), bits_(other.bits_) {
        if (!is_counted()) return;
        if (is_holder()) {
            ++holder()->references;
        } else {
            new (&bytes_) ek::shared_string(other.bytes_);
        }
    }
    EsValue(EsValue&& other) noexcept : type_(other.type_), bits_(other.bits_) {
        other.type_ = EsValueType::Nil;
        other.bits_ = 0;
    }
    // The old contents go last, so a value may be assigned one of its own elements.
    EsValue& operator=(EsValue other) noexcept {
        ek::swap(type_, other.type_);
        ek::swap(bits_, other.bits_);
        return *this;
    }
    ~EsValue() {
        if (is_counted()) release();
    }

    EsValueType type() const { return type_; }
    bool is_nil() const { return type_ == EsValueType::Nil; }
    bool is_int() const { return type_ == EsValueType::Int; }
    bool is_float() const { return type_ == EsValueType::Float; }
    bool is_string() const { return type_ == EsValueType::String; }
    bool is_raw() const { return type_ == EsValueType::Raw; }
    bool is_pointer() const { return type_ == EsValueType::Pointer; }
    bool is_array() const { return type_ == EsValueType::Array; }
    bool is_table() const { return type_ == EsValueType::Table; }
    bool is_function() const { return type_ == EsValueType::Function; }
    bool is_container() const { return is_array() || is_table(); }
    // To the operators a bool is the int 0 or 1, and a pointer is no number at all.
    bool is_integral() const { return is_int() || type_ == EsValueType::Bool; }
    bool is_numeric() const { return is_integral() || is_float(); }

    // Both views give 0 for the kinds that hold no number.
    int32_t as_int() const { return is_float() ? es_truncate(as_float()) : is_counted() ? 0 : number(); }
    float as_float() const {
        return is_float()     ? __builtin_bit_cast(float, number())
               : is_counted() ? 0.0f
                              : static_cast<float>(number());
    }

    // Each of these is only for the kinds that it names.
    const ek::shared_string& bytes() const { return bytes_; }
    ek::shared_string& bytes() { return bytes_; }
    ek::string_view text() const { return bytes_.view(); }
    const char* c_str() const { return bytes_.c_str(); }
    EsArray& array() const;
    EsTable& table() const;        // in table.h
    EsFunction& function() const;  // in function.h

    // The same number or the same record.
    bool is_identical_to(const EsValue& other) const { return type_ == other.type_ && bits_ == other.bits_; }

private:
    static constexpr uint32_t kCountedTypes =
        1u << uint32_t(EsValueType::String) | 1u << uint32_t(EsValueType::Raw) |
        1u << uint32_t(EsValueType::Array) | 1u << uint32_t(EsValueType::Table) |
        1u << uint32_t(EsValueType::Function);

    bool is_counted() const { return kCountedTypes >> static_cast<uint32_t>(type_) & 1; }
    int32_t number() const { return static_cast<int32_t>(bits_); }
    bool is_holder() const { return type_ >= EsValueType::Array; }
    EsHolder* holder() const { return reinterpret_cast<EsHolder*>(bits_); }
    void release() noexcept;

    EsValueType type_ = EsValueType::Nil;
    // Moving a value moves the one word, whatever it is.
    union {
        uintptr_t bits_ = 0;
        ek::shared_string bytes_;
    };
};

// Scripts see lengths and positions as ints.
inline constexpr size_t kEsLongestText = INT32_MAX;

using EsValues = ek::span<const EsValue>;

struct EsArray : EsHolder {
    // Stands for several values: spread as the last argument of a call or the last value of an assignment.
    bool multi_value = false;
    ek::vector<EsValue> items;

    EsValues values() const { return {items.data(), items.size()}; }
};

inline EsArray& EsValue::array() const {
    return *static_cast<EsArray*>(holder());
}

inline EsValue es_make_int(int32_t number) {
    return {EsValueType::Int, number};
}
inline EsValue es_make_float(float number) {
    return {EsValueType::Float, __builtin_bit_cast(int32_t, number)};
}
inline EsValue es_make_bool(bool flag) {
    return {EsValueType::Bool, flag ? 1 : 0};
}
inline EsValue es_make_pointer(uint32_t address) {
    return {EsValueType::Pointer, static_cast<int32_t>(address)};
}
// A length or a position, as the int that scripts see.
inline EsValue es_make_count(size_t count) {
    return es_make_int(static_cast<int32_t>(count));
}

// The int that a number stands for as a position, count or loop bound. A float is cut toward zero, and one
// beyond the int range holds at the nearer end of it, so that past that range still means "as far as there
// is". Any other number is read with as_int, where that becomes the lowest int.
inline int32_t es_position_of_numeric(const EsValue& value) {
    return value.is_float() ? ek::truncate_position<int32_t>(value.as_float()) : value.as_int();
}

// These allocate. When the heap is exhausted they return false and leave `out` as it was.
bool es_make_string(EsValue& out, ek::string_view text);  // a NUL ends the text
bool es_make_raw_copy(EsValue& out, const void* bytes, size_t size);
bool es_make_text(EsValue& out, ek::string_view bytes);  // raw bytes when a NUL would cut them short
bool es_make_array(EsValue& out);
bool es_make_table(EsValue& out);
bool es_make_value_array(EsValue& out, EsValues values);
bool es_make_value_pair(EsValue& out, const EsValue& first, const EsValue& second);

inline bool es_array_push_copy(EsArray& array, const EsValue& item) {
    return array.items.try_push_back(item);
}
bool es_array_resize(EsArray& array, size_t count);

inline bool es_is_multi_value(const EsValue& value) {
    return value.is_array() && value.array().multi_value;
}

// Item `index` (from 0) of a list, or nil past its end.
inline EsValue es_value_at(EsValues values, size_t index) {
    return index < values.size() ? values[index] : EsValue();
}

// Zero, and everything empty, is false.
bool es_value_truthy(const EsValue& value);
bool es_value_equals(const EsValue& a, const EsValue& b);
// Orders two numbers or two strings as -1, 0 or 1, and fails for every other pair.
bool es_value_compare(const EsValue& a, const EsValue& b, int& order);
