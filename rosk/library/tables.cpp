// The builtins over arrays and maps. Each makes all its checks before its first change.
#include "rosk/library/builtins.h"
#include "rosk/text.h"
#include "runtime/ek/algorithm.h"

namespace eskarn::ruby {
namespace {

bool isBelow(long long position, size_t limit) {
    return position >= 0 && static_cast<size_t>(position) < limit;
}

}  // namespace

RubyValue builtinMapNew(const BuiltinCall&) {
    return RubyValue::makeMap();
}

RubyValue builtinKeys(const BuiltinCall& call) {
    const RubyValue& container = call.args[0];
    RubyValue::Array keys;
    if (container.isArray()) {
        for (size_t i = 0; i < container.asArray().size(); ++i) keys.push_back(countValue(i));
    } else if (container.isMap()) {
        for (const auto& entry : container.asMap()) keys.push_back(entry.first);
        ek::sort(keys.begin(), keys.end(), [](const RubyValue& a, const RubyValue& b) {
            return a.storage.string.view() < b.storage.string.view();
        });
    } else {
        fail("keys expects an array or map");
    }
    return keys;
}

RubyValue builtinTableInsert(const BuiltinCall& call) {
    RubyValue::Array& array = call.array(0);
    const long long position = call.has(2) ? call.integer(1) : static_cast<long long>(array.size());
    if (!isBelow(position, array.size() + 1)) fail("table_insert index is out of range");
    if (!array.try_grow(array.size() + 1)) fail("out of memory while growing an array");
    array.emplace(array.begin() + position, call.args.back());
    return nullptr;
}

RubyValue builtinTableRemove(const BuiltinCall& call) {
    RubyValue::Array& array = call.array(0);
    if (array.empty()) return nullptr;
    const long long position = call.has(1) ? call.integer(1) : static_cast<long long>(array.size()) - 1;
    if (!isBelow(position, array.size())) fail("table_remove index is out of range");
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
