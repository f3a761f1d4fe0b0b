// The steps of a table walk.

#include "lua/values/table_walk.h"

#include "lua/values/errors.h"

namespace eskarn::lua {

TableWalk::TableWalk(Table& table) noexcept : table(&table), nextWalk(ek::exchange(table.walks, this)) {}

void TableWalk::finish() noexcept {
    if (!table.get()) return;
    TableWalk** link = &table->walks;
    while (*link != this) link = &(*link)->nextWalk;
    *link = nextWalk;
    table = {};
}

const Value* TableWalk::next(TableKey& key) noexcept {
    if (!table.get()) return nullptr;
    const Value* value = goesByList ? nextInList(key) : nextInStorage(key);
    if (!value) finish();
    return value;
}

const Value* TableWalk::nextInStorage(TableKey& key) noexcept {
    while (!hasEnteredHash && arrayIndex < table->arraySize()) {
        const Value& element = table->array[table->arrayStart + arrayIndex++];
        if (element.isNil()) continue;
        key = Value::makeCount(arrayIndex);
        return &element;
    }

    HashPart& hash = table->hash;
    if (!ek::exchange(hasEnteredHash, true)) {
        lastEntry = hash.begin();
    } else if (!goesByKey) {
        ++lastEntry;
    } else if (upcomingKey.isNil()) {
        return nullptr;
    } else {
        lastEntry = hash.find(upcomingKey);
        goesByKey = false;
    }
    if (lastEntry == hash.end()) return nullptr;
    key = lastEntry->first;
    return &lastEntry->second;
}

TableKey TableWalk::keyAfter(HashPart::iterator entry) noexcept {
    ++entry;
    return entry != table->hash.end() ? entry->first : TableKey();
}

// Called before the key goes.
void TableWalk::forget(const TableKey& key) noexcept {
    if (goesByList) return (void)remainingKeys.erase(key);
    if (!hasEnteredHash) return;
    if (!ek::exchange(goesByKey, true)) upcomingKey = keyAfter(lastEntry);
    if (!upcomingKey.isNil() && TableKeyEqual()(key, upcomingKey)) {
        upcomingKey = keyAfter(table->hash.find(upcomingKey));
    }
}

const Value* TableWalk::nextInList(TableKey& key) noexcept {
    if (remainingKeys.empty()) return nullptr;
    key = remainingKeys.begin()->first;
    remainingKeys.erase(remainingKeys.begin());
    return table->find(key);
}

// The room is made first: when there is none, the walk goes on as it was, and so does the table.
void TableWalk::listRemainingKeys() {
    if (goesByList) return;
    if (!remainingKeys.try_reserve(table->arrayValues + table->hash.size())) failOutOfMemory(kGrowingTable);
    goesByList = true;
    for (TableKey key; nextInStorage(key);) remainingKeys.emplace(key);
}

}  // namespace eskarn::lua
