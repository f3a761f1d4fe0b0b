// Table keys, their iteration order and the numeric length.
#include "script/core/table.h"

#include "runtime/ek/algorithm.h"
#include "runtime/ek/charconv.h"
#include "script/core/errors.h"

namespace eskarn::script {
namespace {

constexpr ek::string_view kNoRoomToSort = "out of memory while sorting the keys of a table";

// "7", but not "007" or "+7".
bool isTextOfInt(ek::string_view text, int& value) {
    return parseIntStrict(text, value) && IntText(value).view() == text;
}

bool isTextOfFloat(ek::string_view text, float& value) {
    // Looking for the point first spares ordinary words the conversion.
    constexpr size_t kDecimals = 6;
    const bool plausible = text.size() > kDecimals ? text[text.size() - kDecimals - 1] == '.'
                                                   : text == "inf" || text == "-inf" || text == "nan";
    return plausible && parseFloatStrict(text, value) && ek::string_view(ek::to_string(value)) == text;
}

bool sortsBefore(const ek::shared_string& a, const ek::shared_string& b) {
    return a.view() < b.view();
}

}  // namespace

ek::shared_string keyToString(const Variable& key) {
    if (key.isString()) return key.asString();
    if (key.isInt()) return ek::shared_string(IntText(key.asInt()).view());
    if (!key.isNumeric()) fail("Table key must be string, number, or bool");
    return ek::shared_string(ek::string_view(key.toString()));
}

Variable keyToValue(const ek::shared_string& key) {
    if (int number = 0; isTextOfInt(key.view(), number)) return Variable(number);
    if (float number = 0; isTextOfFloat(key.view(), number)) return Variable(number);
    return Variable(key);
}

Variable* ScriptTable::find(int key) {
    return find(IntText(key).view());
}

Variable& ScriptTable::findOrAdd(const ek::shared_string& key) {
    if (Variable* value = find(key)) return *value;
    if (!entries_.try_reserve(size() + 1)) fail("out of memory while growing a table");
    order_.reset();
    return entries_[key];
}

bool ScriptTable::erase(const ek::shared_string& key) {
    if (int index = 0; isTextOfInt(key.view(), index) && index >= 1 && index <= knownLength_) {
        knownLength_ = index - 1;
    }
    return entries_.erase(key) != 0;
}

void ScriptTable::clear() {
    entries_.clear();
    order_.reset();
    knownLength_ = 0;
}

int ScriptTable::numericTableLength() {
    while (static_cast<size_t>(knownLength_) < size() && find(knownLength_ + 1)) ++knownLength_;
    return knownLength_;
}

void ScriptTable::sortKeys() {
    KeyList keys;
    if (!keys.try_reserve(size())) fail(kNoRoomToSort);
    for (const auto& entry : entries_) keys.push_back(entry.first);
    if (!ek::try_sort(keys.begin(), keys.end(), sortsBefore)) fail(kNoRoomToSort);
    order_ = ek::make_shared<KeyList>(ek::move(keys));
    firstLive_ = walkPosition_ = 0;
}

ek::shared_ptr<ScriptTable::KeyList> ScriptTable::getSortedTableKeys() {
    if (!order_ || order_->size() != size()) sortKeys();
    return order_;
}

const ek::shared_string* ScriptTable::walkFrom(size_t position) {
    const KeyList& keys = *order_;
    const bool hasErasedKeys = keys.size() != size();
    while (hasErasedKeys && position < keys.size() && !find(keys[position])) ++position;
    walkPosition_ = position;
    return position < keys.size() ? &keys[position] : nullptr;
}

const ek::shared_string* ScriptTable::firstKey() {
    if (!order_) sortKeys();
    const ek::shared_string* key = walkFrom(firstLive_);
    firstLive_ = walkPosition_;
    return key;
}

const ek::shared_string* ScriptTable::keyAfter(const ek::shared_string& key) {
    if (!find(key)) return nullptr;
    if (!order_) sortKeys();
    const KeyList& keys = *order_;
    if (walkPosition_ >= keys.size() || keys[walkPosition_].view() != key.view()) {
        walkPosition_ =
            static_cast<size_t>(ek::lower_bound(keys.begin(), keys.end(), key, sortsBefore) - keys.begin());
    }
    return walkFrom(walkPosition_ + 1);
}

}  // namespace eskarn::script
