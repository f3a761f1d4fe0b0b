// Text forms. Strings are never quoted, and a container met inside itself shows as [...] or {...}.
#include "rosk/text.h"

#include "rosk/container_path.h"
#include "rosk/vm.h"
#include "runtime/base/decimal.h"
#include "runtime/ek/charconv.h"

namespace eskarn::ruby {

void failStringMemory() {
    failOutOfMemory("building a string");
}

// Goes through TextBuilder and not straight to a string constructor, so that a failed copy ends in
// failStringMemory.
RubyValue stringValue(ek::string_view text) {
    TextBuilder copy;
    copy.add(text);
    return copy.finish();
}

ek::string plainString(ek::string_view text) {
    ek::string copy;
    if (!copy.try_append(text)) failStringMemory();
    return copy;
}

void TextBuilder::add(ek::string_view piece) {
    if (!text.try_append(piece)) failStringMemory();
}

// Containers come back here for each of their elements. outer is the chain of containers being
// written at the moment, and null at the top.
void TextBuilder::addValue(const RubyValue& value, const ContainerPath* outer) {
    using Type = RubyValue::Type;
    switch (value.type) {
        case Type::Nil: return add("nil");
        case Type::Integer: return add(ek::digits_of(value.storage.integer).c_str());
        case Type::Float: return add(ek::FixedDecimal(value.storage.real).c_str());
        case Type::Boolean: return add(value.asBoolean() ? "true" : "false");
        case Type::String: return add(value.asString());
        case Type::Array: return addArray(value.asArray(), outer);
        case Type::Map: return addMap(value.asMap(), outer);
        case Type::Function:
            add("[function ");
            // A function value with an empty handle is written as "[function ]".
            if (const RubyFunctionHandle* handle = value.functionHandle()) add(handle->name);
            return add("]");
    }
}

void TextBuilder::addJoined(const RubyValue::Array& values, ek::string_view separator,
                            const ContainerPath* outer) {
    for (const RubyValue& value : values) {
        // The loop variable is a reference, so its address tells whether this is the first
        // element, which gets no separator.
        if (&value != values.begin()) add(separator);
        addValue(value, outer);
    }
}

void TextBuilder::addArray(const RubyValue::Array& array, const ContainerPath* outer) {
    // The path lives only for this call, so it holds the containers around this one and not its
    // neighbours. With a = [1], the array [a, a] is written in full as [[1], [1]].
    const ContainerPath path(outer, &array);
    if (!path.mayEnter()) return add("[...]");
    add("[");
    addJoined(array, ", ", &path);
    add("]");
}

void TextBuilder::addMap(const RubyValue::Map& map, const ContainerPath* outer) {
    const ContainerPath path(outer, &map);
    if (!path.mayEnter()) return add("{...}");
    add("{");
    const char* separator = "";
    for (const auto& [key, value] : map) {
        // The exchange hands out the empty text the first time and ", " from then on, which gives
        // {a: 1, b: 2}.
        add(ek::exchange(separator, ", "));
        add(key);
        add(": ");
        addValue(value, &path);
    }
    add("}");
}

// Kept out of textOf, whose common cases then register no exception frame.
[[gnu::noinline]] static RubyValue buildText(const RubyValue& value) {
    TextBuilder text;
    text.addValue(value);
    return text.finish();
}

// The result is a string value in every case, and joinTexts and toString rely on that when they
// read storage.string without a check. A string is returned as a copy that shares its content.
RubyValue textOf(const RubyValue& value) {
    if (value.isString()) return value;
    return value.isInteger() ? ek::digits_of(value.storage.integer).c_str() : buildText(value);
}

}  // namespace eskarn::ruby
