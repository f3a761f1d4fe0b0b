// A walk over a table that the script may change on the way.
//
// Every key that was present at the start, and has not been removed since, is visited once; no other is.
// Removing keys and replacing values keeps the order of the rest, so the walk simply follows the table's own
// storage. Removing may move the hash part's entries, though: once a key is about to go, the walk notes the
// key it visits next instead of its place, and steps past that key if it is the one going. Only when a key is
// about to be added does the walk write down the keys still to come, and go by that list instead.
#pragma once

#include "lua/values/table.h"

namespace eskarn::lua {

class TableWalk {
public:
    explicit TableWalk(Table& table) noexcept;
    TableWalk(const TableWalk&) = delete;
    ~TableWalk() { finish(); }

    // Stores the next key and returns its value, or null at the end.
    const Value* next(TableKey& key) noexcept;

private:
    friend Table;

    void listRemainingKeys();
    void forget(const TableKey& key) noexcept;
    TableKey keyAfter(HashPart::iterator entry) noexcept;
    const Value* nextInStorage(TableKey& key) noexcept;
    const Value* nextInList(TableKey& key) noexcept;
    void finish() noexcept;

    Ref<Table> table;  // empty once the walk has ended
    TableWalk* nextWalk;

    size_t arrayIndex = 0;
    bool hasEnteredHash = false;
    HashPart::iterator lastEntry;  // visited last; of use only while no key has gone since
    bool goesByKey = false;
    TableKey upcomingKey;  // when going by key; nil at the end of the hash part

    bool goesByList = false;
    HashPart remainingKeys;
};

}  // namespace eskarn::lua
