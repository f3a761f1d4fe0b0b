// Table keys, their iteration order and the numeric length.
#include "script/core/table.h"

#include "runtime/ek/algorithm.h"
#include "runtime/ek/charconv.h"
#include "script/core/errors.h"

namespace eskarn::script {
namespace {

// Stores values in a hash map and keeps two views derived from it: the keys in byte order, and the
// run of keys 1 to n with their slots. findOrAdd, erase and clear bring the byte order up to date
// or drop it; the run is cut short by erase and clear, and extended only when numericTableLength
// is asked. The order starts as a plain list or a tree, whichever is requested first, and a change
// of keys turns a list into a tree. Slots count only for the generation they were noted under, so
// renumberSequence runs before they are used again.
constexpr ek::string_view kNoRoomToSort = "out of memory while sorting the keys of a table";

// "7", but not "007" or "+7".
bool isTextOfInt(ek::string_view text, int& value) {
    return parseIntStrict(text, value) && IntText(value).view() == text;
}

bool isTextOfFloat(ek::string_view text, float& value) {
    // Looking for the point first spares ordinary words the conversion.
    constexpr size_t kDecimals = 6;
    // Matches the six decimals that to_string prints: "1.500000" has its point at index 1 and may
    // be a float, while "1.5" is too short and stays a string.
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
    // Only floats and bools pass this test, as ints have returned already.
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
    // Room is made before the order changes, so a table that cannot grow fails without listing a
    // key it does not hold.
    if (!entries_.try_reserve(size() + 1)) fail("out of memory while growing a table");
    if (KeyOrder* order = keptOrder()) order->insert(key);
    // Dropped only now, because keptOrder may have to build the tree from this list.
    listed_.reset();
    return entries_[key];
}

bool ScriptTable::erase(const ek::shared_string& key) {
    // With 1 to 5 known, erasing "3" leaves a known length of 2. "03" is a different key and ends
    // nothing.
    if (int index = 0; isTextOfInt(key.view(), index) && index >= 1 && index <= knownLength_) {
        forgetSequenceFrom(index);
    }
    if (entries_.erase(key) == 0) return false;
    if (KeyOrder* order = keptOrder()) order->erase(key);
    listed_.reset();
    return true;
}

void ScriptTable::clear() {
    entries_.clear();
    order_.reset();
    listed_.reset();
    forgetSequenceFrom(1);
}

int ScriptTable::numericTableLength() {
    renumberSequence();
    // The run cannot be longer than the table, so a pure sequence ends without a failed lookup.
    // With the keys 1, 2 and 4, the search for "3" fails and the length is 2.
    while (static_cast<size_t>(knownLength_) < size()) {
        const size_t slot = entries_.slot_of(IntText(knownLength_ + 1).view());
        if (slot == Entries::no_slot) break;
        // A slot that finds no room is only forgotten: the key is still found by its text.
        if (sequenceSlots_.size() == static_cast<size_t>(knownLength_)) {
            (void)sequenceSlots_.try_push_back(static_cast<uint32_t>(slot));
        }
        ++knownLength_;
    }
    return knownLength_;
}

Variable& ScriptTable::atPositionAfterChange(int position) {
    renumberSequence();
    const auto index = static_cast<size_t>(position - 1);
    return index < sequenceSlots_.size() ? entries_.value_in_slot(sequenceSlots_[index]) : *find(position);
}

// After the entries were squeezed together. That took as long as these lookups, or longer.
void ScriptTable::renumberSequence() {
    if (sequenceGeneration_ == entries_.slot_generation()) return;
    int position = 0;
    for (uint32_t& slot : sequenceSlots_)
        slot = static_cast<uint32_t>(entries_.slot_of(IntText(++position).view()));
    sequenceGeneration_ = entries_.slot_generation();
}

// The key `position` is gone, so the sequence ends before it.
void ScriptTable::forgetSequenceFrom(int position) {
    knownLength_ = position - 1;
    sequenceSlots_.truncate(static_cast<size_t>(knownLength_));
}

// Read from the tree when there is one, so that the keys are sorted only once.
ScriptTable::KeyList ScriptTable::listKeys() const {
    KeyList keys;
    if (!keys.try_reserve(size())) fail(kNoRoomToSort);
    if (order_) {
        order_->appendTo(keys);
    } else {
        for (const auto& entry : entries_) keys.push_back(entry.first);
        if (!ek::try_sort(keys.begin(), keys.end(), sortsBefore)) fail(kNoRoomToSort);
    }
    return keys;
}

KeyOrder& ScriptTable::order() {
    if (order_) return *order_;
    order_.reset(listed_ ? new KeyOrder(*listed_) : new KeyOrder(listKeys()));
    return *order_;
}

KeyOrder* ScriptTable::keptOrder() {
    // Null spares a table that was never iterated the upkeep of an order.
    return order_ || listed_ ? &order() : nullptr;
}

ek::shared_ptr<ScriptTable::KeyList> ScriptTable::getSortedTableKeys() {
    // Callers share this list. A change of keys drops only the table's own reference, so a walk in
    // progress keeps its copy alive.
    if (!listed_) listed_ = ek::make_shared<KeyList>(listKeys());
    return listed_;
}

const ek::shared_string* ScriptTable::firstKey() {
    return order().first();
}

const ek::shared_string* ScriptTable::keyAfter(const ek::shared_string& key) {
    return find(key) ? order().after(key) : nullptr;
}

}  // namespace eskarn::script
