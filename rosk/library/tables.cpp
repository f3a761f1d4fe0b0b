// The builtins over arrays and maps. Each makes all its checks before its first change.
#include "rosk/library/builtins.h"
#include "rosk/text.h"
#include "runtime/ek/algorithm.h"

namespace eskarn::ruby {
namespace {

// The sign is tested before the cast, which would turn -1 into a huge size.
bool isBelow(long long position, size_t limit) {
    return position >= 0 && static_cast<size_t>(position) < limit;
}

RubyValue indicesOf(const RubyValue::Array& array) {
    RubyValue::Array indices;
    if (!indices.try_reserve(array.size())) failOutOfMemory("listing keys");
    for (size_t i = 0; i < array.size(); ++i) indices.push_back(countValue(i));
    return indices;
}

RubyValue sortedKeysOf(const RubyValue::Map& map) {
    RubyValue::Array keys;
    if (!keys.try_reserve(map.size())) failOutOfMemory("listing keys");
    for (const auto& entry : map) keys.push_back(entry.first);
    // Reads both keys as strings without asking for their type, so the keys of a map have to be
    // strings. Sorting frees the result from the map's own order of iteration.
    const auto inByteOrder = [](const RubyValue& a, const RubyValue& b) {
        return a.storage.string.view() < b.storage.string.view();
    };
    if (!ek::try_sort(keys.begin(), keys.end(), inByteOrder)) failOutOfMemory("listing keys");
    return keys;
}

}  // namespace

RubyValue builtinMapNew(const BuiltinCall&) {
    return RubyValue::makeMap();
}

RubyValue builtinKeys(const BuiltinCall& call) {
    const RubyValue& container = call.args[0];
    if (container.isArray()) return indicesOf(container.asArray());
    if (container.isMap()) return sortedKeysOf(container.asMap());
    fail("keys expects an array or map");
}

RubyValue builtinTableInsert(const BuiltinCall& call) {
    RubyValue::Array& array = call.array(0);
    // With two arguments the value is appended: position is then the size, which the limit of size
    // + 1 below just admits.
    const long long position = call.has(2) ? call.position(1) : static_cast<long long>(array.size());
    if (!isBelow(position, array.size() + 1)) fail("table_insert index is out of range");
    if (!array.try_grow(array.size() + 1)) failOutOfMemory("growing an array");
    // The value is the last argument, whether it came second or third. Room was made first, so
    // running out of memory is reported before an element is shifted.
    array.emplace(array.begin() + position, call.args.back());
    return nullptr;
}

RubyValue builtinTableRemove(const BuiltinCall& call) {
    RubyValue::Array& array = call.array(0);
    // Comes before the range check, so an empty array gives nil whatever position is passed.
    if (array.empty()) return nullptr;
    const long long position = call.has(1) ? call.position(1) : static_cast<long long>(array.size()) - 1;
    if (!isBelow(position, array.size())) fail("table_remove index is out of range");
    // Taken out before erase closes the gap, which would otherwise shift the next element over it.
    RubyValue removed = ek::move(array[position]);
    array.erase(array.begin() + position);
    return removed;
}

RubyValue builtinTableConcat(const BuiltinCall& call) {
    const RubyValue::Array& array = call.array(0);
    TextBuilder text;
    text.addJoined(array, call.has(1) ? call.string(1) : "");
    return text.finish();
}

}  // namespace eskarn::ruby
