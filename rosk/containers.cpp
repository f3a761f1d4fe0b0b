// Indexing, and table_set.
#include "rosk/containers.h"

#include "rosk/errors.h"
#include "rosk/text.h"

namespace eskarn::ruby {
namespace {

constexpr long long kMaxGrowthIndex = 16'777'215;

[[gnu::noinline]] const RubyValue* findByKeyText(const RubyValue::Map& map, const RubyValue& key) {
    return findMapValue(map, valueKeyString(key));
}

void setArrayElement(RubyValue::Array& array, const RubyValue& key, const RubyValue& value) {
    if (!key.isNumeric()) fail("table_set array index must be numeric");
    const long long index = key.asPosition();
    if (index < 0) fail("table_set array index must be non-negative");
    const auto position = static_cast<size_t>(index);
    if (position >= array.size() && (index > kMaxGrowthIndex || !array.try_resize(position + 1))) {
        fail("table_set array index is out of range");
    }
    array[position] = value;
}

}  // namespace

ek::shared_string valueKeyString(const RubyValue& key) {
    if (key.isString()) return key.storage.string;
    if (!key.isNil() && !key.isNumeric()) fail("unsupported map key type");
    return textOf(key).storage.string;
}

const RubyValue* findMapValue(const RubyValue::Map& map, const RubyValue& key) {
    if (!key.isString()) return findByKeyText(map, key);
    return map.get(key.storage.string);
}

RubyValue& setMapValue(RubyValue::Map& map, const RubyValue& key) {
    if (!map.try_reserve(map.size() + 1) && !findMapValue(map, key)) failOutOfMemory("growing a map");
    return key.isString() ? map[key.storage.string] : map[valueKeyString(key)];
}

RubyValue indexValue(const RubyValue& container, const RubyValue& index, const Program& program,
                     uint32_t line) {
    if (container.isMap()) {
        const RubyValue* value = findMapValue(container.asMap(), index);
        return value ? *value : RubyValue();
    }
    if (!index.isNumeric()) runtimeError(program, line, "array index must be numeric");
    const long long signedPosition = index.asPosition();
    if (signedPosition < 0) runtimeError(program, line, "array index must be non-negative");
    const auto position = static_cast<size_t>(signedPosition);

    if (container.isArray()) {
        const RubyValue::Array& array = container.asArray();
        return position < array.size() ? array[position] : RubyValue();
    }
    if (!container.isString()) runtimeError(program, line, "indexing expects an array, map, or string");
    const ek::string_view text = container.asString().view();
    return position < text.size() ? RubyValue(text.substr(position, 1)) : RubyValue();
}

void setElement(const RubyValue& container, const RubyValue& key, const RubyValue& value) {
    if (container.isMap()) {
        setMapValue(container.asMap(), key) = value;
    } else if (container.isArray()) {
        setArrayElement(container.asArray(), key, value);
    } else {
        fail("table_set expects an array or map");
    }
}

}  // namespace eskarn::ruby
