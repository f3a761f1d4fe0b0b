// container[key] for arrays (from 1), tables (by key text) and strings (bytes from 1).
//
// Reading lives in EskarnScript::getIndexedValue, because a string's methods are looked up in a variable.
#pragma once

#include "script/core/table.h"
#include "script/core/value.h"

namespace eskarn::script {

inline bool isContainer(const Variable& value) {
    return value.isArray() || value.isTable();
}

// An int, or a float without a fraction that fits one.
bool tryGetArrayIndex(const Variable& key, int& index);

// Whether a container made for this key should be an array.
bool prefersArrayStorage(const Variable& key);
Variable makeContainerFor(const Variable& key);

// The element of an array or table; null when there is none.
Variable* findElement(const Variable& container, const Variable& key);

// With `create`, a table gains the key and an array grows to it. An array that cannot hold the key becomes a
// table, in this one Variable only.
void setIndexedValue(Variable& container, const Variable& key, Variable value, bool create);
Variable& getIndexedValueMutable(Variable& container, const Variable& key, bool create);

void promoteArrayVariableToTable(Variable& value);

int arrayLength(const Variable& value);

}  // namespace eskarn::script
