// Tables: an array part for the small positive integer keys, and a hash part for all other keys.
//
// Scripts can see the division, because pairs visits the array part in index order and then the hash part
// in insertion order. A key has its value in at most one of the two, and the hash part never holds nil.
#pragma once

#include "lua/values/value.h"
#include "runtime/ek/unordered_map.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// An integer, a string or a boolean: a value that tryMakeKeyFromValue has accepted.
using TableKey = Value;

inline constexpr char kUnusableIndex[] = "table index must be a number, string, or boolean";

struct TableKeyHash {
    uint64_t operator()(const TableKey& key) const noexcept {
        return key.isString() ? key.string().hash() : ek::hash<long long>()(key.integer());
    }
};

struct TableKeyEqual {
    bool operator()(const TableKey& a, const TableKey& b) const noexcept {
        if (a.tag() != b.tag()) return false;
        return a.isString() ? a.string() == b.string() : a.integer() == b.integer();
    }
};

using HashPart = ek::unordered_map<TableKey, Value, TableKeyHash, TableKeyEqual>;

class TableWalk;

class Table final : public Counted {
public:
    static constexpr ValueTag kTag = ValueTag::Table;

    // The key's value, or null when it has none. Nil must not be stored through the pointer.
    Value* find(const TableKey& key) noexcept {
        Value* element = key.isInteger() ? arrayElement(key.integer()) : nullptr;
        return element && !element->isNil() ? element : hash.get(key);
    }
    const Value& get(const TableKey& key) noexcept {
        const Value* value = find(key);
        return value ? *value : kNil;
    }
    // Storing nil removes the key. Fails with out of memory, changing nothing, when the table cannot grow.
    void set(const TableKey& key, Value value);

    // The same for a position counted from 1.
    const Value& at(size_t position) noexcept { return get(Value::makeCount(position)); }
    void setAt(size_t position, Value value) { set(Value::makeCount(position), ek::move(value)); }

    // How many consecutive keys from 1 have a value.
    size_t sequenceLength() noexcept;
    // Whether the sequence is all that the table holds, and lies in the array part.
    bool isPlainSequence() noexcept;
    // Takes an element out of the sequence and moves the later ones down. `position` must be within it.
    Value removeAt(size_t position);
    // Writing the keys 1 to `length` in order puts each in the array part. This makes room for them there
    // first, so that such writes cannot run out of memory half way, with the sequence half rewritten.
    void reserveSequence(size_t length);

    // Set while the table is being copied out to the host, to notice a table that contains itself.
    bool isBeingConverted = false;

private:
    friend TableWalk;

    size_t arraySize() const noexcept { return array.size() - arrayStart; }
    Value* arrayElement(long long key) noexcept {
        const auto index = static_cast<uint64_t>(key) - 1;
        return index < arraySize() ? &array[arrayStart + index] : nullptr;
    }
    static bool isPosition(const TableKey& key) noexcept { return key.isInteger() && key.integer() >= 1; }
    bool belongsInArray(const TableKey& key) const noexcept;
    void setInArray(const TableKey& key, Value value) noexcept;
    void noteRemoval(const TableKey& key) noexcept;
    void noteAddition();
    bool arrayHoldsFirst(size_t count) noexcept;
    void dropFirstElement() noexcept;

    ek::vector<Value> array;  // may hold nils
    size_t arrayStart = 0;    // where key 1 is: a queue's removals only move this on
    size_t arrayValues = 0;   // the elements of the array part that are not nil
    HashPart hash;
    // The array part's elements up to this one are known not to be nil. A key from 1 up can lie in the hash
    // part, and stays there when the array part grows over its place, until it is written again; so only up
    // to here is the sequence known to lie in the array part.
    size_t arrayPrefix = 0;
    size_t cachedLength = 0;     // the keys up to this one are known to have values
    TableWalk* walks = nullptr;  // those in progress, as a list
};

Value makeTable() noexcept;

}  // namespace eskarn::lua
