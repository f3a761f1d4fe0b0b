// Reading and writing container[key]. Nothing here reports an error: each caller has its own message.
#pragma once

#include "kernel/script/value.h"

// A missing element is nil. Fails when the container cannot be indexed by such a key. `out` may be the
// container.
bool es_get_indexed_value(const EsValue& container, const EsValue& key, EsValue& out);

// The place of an element, or null. With `create`, an array grows to reach an int key, and for any other key
// `container` (but no other holder of the array) becomes a table.
EsValue* es_get_indexed_value_mutable(EsValue& container, const EsValue& key, bool create);

// Also replaces one character of a string.
bool es_set_indexed_value(EsValue& container, const EsValue& key, EsValue value, bool create);

// Writes root[keys[0]][keys[1]]..., making the containers on the way that are missing.
bool es_set_nested_value(EsValue& root, EsValues keys, EsValue value);

// An array for an int key, otherwise a table.
bool es_make_container_for(EsValue& out, const EsValue& key);

// A table that holds the items under the keys 1 to n.
bool es_make_table_of_items(EsValue& out, EsValues items);
