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

    if (!ek::exchange(hasEnteredHash, true)) {
        const HashPart::iterator first = table->hash.begin();
        upcomingKey = first != table->hash.end() ? first->first : TableKey();
    }
    if (upcomingKey.isNil()) return nullptr;
    const HashPart::iterator entry = table->hash.find(upcomingKey);
    key = ek::move(upcomingKey);
    stepPast(entry);
    return &entry->second;
}

void TableWalk::stepPast(HashPart::iterator entry) noexcept {
    ++entry;
    upcomingKey = entry != table->hash.end() ? entry->first : TableKey();
}

// Called before the key goes.
void TableWalk::forget(const TableKey& key) noexcept {
    if (goesByList) {
        remainingKeys.erase(key);
    } else if (!upcomingKey.isNil() && TableKeyEqual()(key, upcomingKey)) {
        stepPast(table->hash.find(upcomingKey));
    }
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
