// A walk over a table that the script may change on the way.
//
// Every key that was present at the start, and has not been removed since, is visited once; no other is.
// Removing keys and replacing values moves nothing, so the walk simply follows the table's own storage. Only
// when a key is about to be added does it write down the keys still to come, and go by that list instead.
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

    void listRemainingKeys() noexcept;
    void forget(const TableKey& key) noexcept { remainingKeys.erase(key); }
    const Value* nextInStorage(TableKey& key) noexcept;
    const Value* nextInList(TableKey& key) noexcept;
    void finish() noexcept;

    Ref<Table> table;  // empty once the walk has ended
    TableWalk* nextWalk;

    size_t arrayIndex = 0;
    bool hasEnteredHash = false;
    HashPart::iterator lastEntry;

    bool goesByList = false;
    HashPart remainingKeys;
};

}  // namespace eskarn::lua
