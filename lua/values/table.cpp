// Changing a table, and keeping its length and its walks right while it changes.

#include "lua/values/table.h"

#include "lua/values/errors.h"
#include "lua/values/table_walk.h"

namespace eskarn::lua {
namespace {

// The array part takes any key up to kArrayWindow, and beyond that any key this close to its end.
constexpr size_t kArrayWindow = 64;
constexpr size_t kArrayReach = 8;

}  // namespace

Value makeTable() noexcept {
    return Value(new Table);
}

bool Table::belongsInArray(const TableKey& key) const noexcept {
    return isPosition(key) &&
           static_cast<uint64_t>(key.integer()) <= ek::max(kArrayWindow, arraySize() + kArrayReach);
}

// The room is made first, so that a table that cannot grow is left as it was.
void Table::set(const TableKey& key, Value value) {
    if (belongsInArray(key)) {
        const size_t index = arrayStart + static_cast<size_t>(key.integer()) - 1;
        if (array.size() <= index && !array.try_resize(index + 1)) failOutOfMemory(kGrowingTable);
        if (value.isNil()) {
            noteRemoval(key);
        } else if (array[index].isNil()) {
            noteAddition();
        }
        return setInArray(key, ek::move(value));
    }

    if (value.isNil()) {
        noteRemoval(key);
        hash.erase(key);
    } else if (Value* present = hash.get(key)) {
        *present = ek::move(value);
    } else {
        noteAddition();  // before the entries move
        if (!hash.try_reserve(hash.size() + 1)) failOutOfMemory(kGrowingTable);
        hash.emplace(key, ek::move(value));
    }
}

// The array part reaches the key.
void Table::setInArray(const TableKey& key, Value value) noexcept {
    const size_t index = arrayStart + static_cast<size_t>(key.integer()) - 1;
    if (array[index].isNil()) {
        if (!value.isNil()) ++arrayValues;
        // It went to the hash part when the array part was shorter.
        if (!hash.empty()) hash.erase(key);
    } else if (value.isNil()) {
        --arrayValues;
        arrayPrefix = ek::min(arrayPrefix, index - arrayStart);
    }
    array[index] = ek::move(value);
}

void Table::noteRemoval(const TableKey& key) noexcept {
    if (isPosition(key)) {
        cachedLength = ek::min(cachedLength, static_cast<size_t>(key.integer() - 1));
    }
    for (TableWalk* walk = walks; walk; walk = walk->nextWalk) walk->forget(key);
}

// Before anything changes, since a walk may find no room to write down its keys.
void Table::noteAddition() {
    for (TableWalk* walk = walks; walk; walk = walk->nextWalk) walk->listRemainingKeys();
}

size_t Table::sequenceLength() noexcept {
    while (find(Value::makeCount(cachedLength + 1))) ++cachedLength;
    return cachedLength;
}

// Without hash entries the sequence lies in the array part, so it is all there is if it is all that part
// holds.
bool Table::isPlainSequence() noexcept {
    return hash.empty() && arrayValues == sequenceLength();
}

// Whether the keys 1 to `count` all have their values in the array part. Then the hash part holds none of
// them, whatever other positions it holds. The known prefix falls only where a nil is stored, as the known
// length does, so finding it again costs no more than finding the length.
bool Table::arrayHoldsFirst(size_t count) noexcept {
    if (count > arraySize()) return false;
    while (arrayPrefix < count && !array[arrayStart + arrayPrefix].isNil()) ++arrayPrefix;
    return arrayPrefix >= count;
}

// Within the array part the elements move there, as writing each key would move them. The array part then
// keeps its length, as writes do, unless the table has no hash entries: then the nils at its end go.
Value Table::removeAt(size_t position) {
    const size_t length = sequenceLength();
    if (!arrayHoldsFirst(length)) {  // part of the sequence lies in the hash part
        reserveSequence(length);
        Value removed = at(position);
        for (size_t i = position; i < length; ++i) setAt(i, at(i + 1));
        setAt(length, Value());
        return removed;
    }

    // With only nils beyond the sequence, all of the array part moves down. It keeps its length, so it
    // gains a nil at its end, for which room is made before anything changes.
    const bool dropsFirst = position == 1 && arrayValues == length;
    if (dropsFirst && !hash.empty() && !array.try_push_back(Value())) failOutOfMemory(kGrowingTable);
    noteRemoval(Value::makeCount(length));
    Value* const elements = &array[arrayStart];
    Value removed = ek::move(elements[position - 1]);
    --arrayValues;
    arrayPrefix = length - 1;
    if (dropsFirst) {
        dropFirstElement();
    } else {
        for (size_t i = position; i < length; ++i) elements[i - 1] = ek::move(elements[i]);
        elements[length - 1] = Value();
    }
    if (hash.empty()) {
        while (arraySize() > 0 && array.back().isNil()) array.pop_back();
    }
    return removed;
}

void Table::reserveSequence(size_t length) {
    if (!array.try_reserve(arrayStart + length)) failOutOfMemory(kGrowingTable);
}

// The unused front is given back once it is half of the storage, so each removal costs one move on average.
void Table::dropFirstElement() noexcept {
    array[arrayStart++] = Value();
    if (arrayStart < arraySize()) return;
    array.erase(array.begin(), array.begin() + ek::exchange(arrayStart, 0));
}

}  // namespace eskarn::lua
