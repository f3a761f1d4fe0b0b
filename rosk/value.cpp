// Making and releasing the values that own memory.
#include "rosk/value.h"

#include "rosk/text.h"
#include "runtime/base/checked.h"

namespace eskarn::ruby {

RubyValue::RubyValue(Array elements) noexcept : type(Type::Array) {
    // The new block starts with one owner, which is this value.
    storage.counted = new Shared<Array>(ek::move(elements));
}

RubyValue::RubyValue(Map entries) noexcept : type(Type::Map) {
    storage.counted = new Shared<Map>(ek::move(entries));
}

RubyValue RubyValue::makeArray() noexcept {
    return Array();
}

RubyValue RubyValue::makeMap() noexcept {
    return Map();
}

RubyValue makeFunctionValue(RubyValue::Handle handle) noexcept {
    RubyValue value;
    value.storage.counted = new RubyValue::Shared<RubyValue::Handle>(ek::move(handle));
    // Set after the storage, so the value is still nil while the block is made.
    value.type = RubyValue::Type::Function;
    return value;
}

// The type must be String or a later one, as the destructor checks. The bits are put back into a
// Storage, whose own destructor does nothing, so the string has to be destroyed by hand.
void RubyValue::release(Type type, long long bits) noexcept {
    Storage storage;
    storage.integer = bits;
    if (type == Type::String) {
        storage.string.~shared_string();
    } else if (--storage.counted->owners == 0) {
        storage.counted->release_without_recursion();
    }
}

long long RubyValue::convertToInteger() const {
    if (!isNumeric()) fail("value is not numeric");
    // asInteger has already dealt with integers, so the last case is a boolean, held as 0 or 1.
    return type == Type::Float ? ek::truncate_or_lowest<long long>(storage.real) : storage.integer;
}

long long RubyValue::convertToPosition() const {
    if (!isNumeric()) fail("value is not numeric");
    return type == Type::Float ? ek::truncate_position<long long>(storage.real) : storage.integer;
}

ek::string RubyValue::toString() const {
    // The temporary text lives until plainString has copied it.
    return plainString(textOf(*this).storage.string);
}

}  // namespace eskarn::ruby
