// Script tables: values stored under key texts.
//
// Entries stay in insertion order, which is the order they print in, but scripts iterate in byte order of the
// key text. The table keeps that order and its numeric length up to date by itself, so every change to the
// set of keys has to go through its methods. It also remembers where the keys 1 to n lie, so that walking
// its sequence, as the table library does, hashes no keys.
#pragma once

#include "runtime/ek/shared_ptr.h"
#include "runtime/ek/unique_ptr.h"
#include "runtime/ek/unordered_map.h"
#include "script/core/key_order.h"
#include "script/core/value.h"

namespace eskarn::script {

// The text that a table stores `key` under. Throws unless the key is a string, a number or a bool.
ek::shared_string keyToString(const Variable& key);

// A stored key as iteration hands it out: a number when that number is stored under this very text.
Variable keyToValue(const ek::shared_string& key);

class ScriptTable final : public SharedObject {
public:
    using Entries = ek::unordered_map<ek::shared_string, Variable>;
    using KeyList = ek::vector<ek::shared_string>;

    size_t size() const { return entries_.size(); }
    const Entries& entries() const { return entries_; }

    // Null when the key is absent. A pointer or reference lasts until a key is added or removed.
    Variable* find(const ek::shared_string& key) { return entries_.get(key); }
    Variable* find(ek::string_view key) { return entries_.get(key); }
    Variable* find(int key);

    // Adds the key, bound to nil, when it is absent. Throws when the table cannot grow.
    Variable& findOrAdd(const ek::shared_string& key);
    void set(const ek::shared_string& key, Variable value) { findOrAdd(key) = ek::move(value); }
    void set(ek::string_view key, Variable value) { set(ek::shared_string(key), ek::move(value)); }
    void set(int key, Variable value) { set(keyToString(Variable(key)), ek::move(value)); }

    bool erase(const ek::shared_string& key);
    void clear();

    // The largest n such that the keys 1 to n all exist.
    int numericTableLength();
    // The value under the key `position`, which runs from 1 to `numericTableLength()`.
    Variable& atPosition(int position) {
        const auto index = static_cast<size_t>(position - 1);
        if (index < sequenceSlots_.size() && sequenceGeneration_ == entries_.slot_generation()) {
            return entries_.value_in_slot(sequenceSlots_[index]);
        }
        return atPositionAfterChange(position);
    }

    // The keys in iteration order. The list never changes, so it may be walked while the table does.
    ek::shared_ptr<KeyList> getSortedTableKeys();

    // A walk in iteration order. Null at its end, and after a key that the table does not hold.
    const ek::shared_string* firstKey();
    const ek::shared_string* keyAfter(const ek::shared_string& key);

private:
    KeyList listKeys() const;
    KeyOrder& order();
    // The order to keep up to date with a key that comes or goes, or null when it has not been worked out.
    KeyOrder* keptOrder();
    Variable& atPositionAfterChange(int position);
    void renumberSequence();
    void forgetSequenceFrom(int position);

    Entries entries_;
    // The order is sorted once, when a script first asks for it, and from then on follows every key that
    // comes or goes. A walk by steps needs it as a tree; a listing alone, which is all that most small tables
    // are ever asked for, is kept as a list, and becomes a tree only when a key changes.
    ek::unique_ptr<KeyOrder> order_;
    ek::shared_ptr<KeyList> listed_;  // the order as a list, until the keys change
    int knownLength_ = 0;             // the keys 1 to this exist; there may be more
    // The slots of the keys 1, 2... up to at most `knownLength_`: fewer only when memory ran out. They
    // hold for the slot generation noted.
    ek::vector<uint32_t> sequenceSlots_;
    uint32_t sequenceGeneration_ = 0;
};

inline ScriptTable& Variable::asTable() const {
    return *static_cast<ScriptTable*>(object());
}

}  // namespace eskarn::script
