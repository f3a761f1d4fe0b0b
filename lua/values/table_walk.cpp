// The steps of a table walk.

#include "lua/values/table_walk.h"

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

    // The cursor rests on the entry last visited, because the one after it may be erased in the meantime.
    if (ek::exchange(hasEnteredHash, true)) {
        ++lastEntry;
    } else {
        lastEntry = table->hash.begin();
    }
    if (lastEntry == table->hash.end()) return nullptr;
    key = lastEntry->first;
    return &lastEntry->second;
}

const Value* TableWalk::nextInList(TableKey& key) noexcept {
    if (remainingKeys.empty()) return nullptr;
    key = remainingKeys.begin()->first;
    remainingKeys.erase(remainingKeys.begin());
    return table->find(key);
}

void TableWalk::listRemainingKeys() noexcept {
    if (ek::exchange(goesByList, true)) return;
    for (TableKey key; nextInStorage(key);) remainingKeys.emplace(key);
}

}  // namespace eskarn::lua
