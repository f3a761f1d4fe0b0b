// Indexing of strings, arrays and tables, and the methods that strings and io handles answer with.
#include "kernel/script/indexing.h"

#include "kernel/script/builtins/io_handle.h"
#include "kernel/script/function.h"
#include "kernel/script/table.h"
#include "runtime/base/cstdio.h"

namespace {

// Positions count from 1.
bool is_position_within(const EsValue& key, size_t count) {
    return key.is_int() && key.as_int() >= 1 && static_cast<size_t>(key.as_int()) <= count;
}

size_t offset_of(const EsValue& position) {
    return static_cast<size_t>(position.as_int()) - 1;
}

// The builtin `library.method` bound to `receiver`, or nil when there is none.
bool get_method(const char* library, const EsValue& method, const EsValue& receiver, EsValue& out) {
    char name[64];
    snprintf(name, sizeof name, "%s.%s", library, method.c_str());
    const EsRef<EsSymbol> symbol = es_intern(name);
    if (!symbol) return false;
    if (symbol->builtin) return es_make_bound_builtin_function_value(out, *symbol, receiver);
    out = EsValue();
    return true;
}

bool get_from_string(const EsValue& string, const EsValue& key, EsValue& out) {
    if (key.is_string()) return get_method("string", key, string, out);
    if (!key.is_int()) return false;
    if (is_position_within(key, string.text().size()))
        return es_make_string(out, string.text().substr(offset_of(key), 1));
    out = EsValue();
    return true;
}

bool get_from_table(EsTable& table, const EsValue& key, EsValue& out) {
    if (const EsValue* handle = es_io_method_receiver(table, key))
        return get_method("io.handle", key, *handle, out);

    const EsKey key_text(key);
    if (!key_text.is_valid()) return false;
    const EsValue* found = table.find(key_text);
    out = found ? *found : EsValue();
    return true;
}

bool set_character(EsValue& string, const EsValue& key, const EsValue& character) {
    if (!is_position_within(key, string.text().size())) return false;
    if (!character.is_string() || character.text().size() != 1) return false;
    return string.bytes().try_set_byte(offset_of(key), character.text().front());
}

}  // namespace

bool es_get_indexed_value(const EsValue& container, const EsValue& key, EsValue& out) {
    if (container.is_array()) {
        const ek::vector<EsValue>& items = container.array().items;
        out = is_position_within(key, items.size()) ? items[offset_of(key)] : EsValue();
        return true;
    }
    if (container.is_table()) return get_from_table(container.table(), key, out);
    return container.is_string() && get_from_string(container, key, out);
}

EsValue* es_get_indexed_value_mutable(EsValue& container, const EsValue& key, bool create) {
    if (container.is_array() && key.is_int() && key.as_int() >= 1) {
        EsArray& array = container.array();
        const size_t offset = offset_of(key);
        if (offset >= array.items.size() && !(create && es_array_resize(array, offset + 1))) return nullptr;
        return &array.items[offset];
    }

    const EsKey key_text(key);
    if (!key_text.is_valid()) return nullptr;
    if (container.is_array() && create && !es_make_table_of_items(container, container.array().values()))
        return nullptr;
    if (!container.is_table()) return nullptr;
    return create ? container.table().find_or_create(key_text) : container.table().find(key_text);
}

bool es_set_indexed_value(EsValue& container, const EsValue& key, EsValue value, bool create) {
    if (container.is_string()) return set_character(container, key, value);
    EsValue* slot = es_get_indexed_value_mutable(container, key, create);
    if (slot) *slot = ek::move(value);
    return slot != nullptr;
}

bool es_set_nested_value(EsValue& root, EsValues keys, EsValue value) {
    EsValue* container = &root;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        container = es_get_indexed_value_mutable(*container, keys[i], true);
        if (!container || (container->is_nil() && !es_make_container_for(*container, keys[i + 1])))
            return false;
    }
    return es_set_indexed_value(*container, keys[keys.size() - 1], ek::move(value), true);
}

bool es_make_container_for(EsValue& out, const EsValue& key) {
    return key.is_int() ? es_make_array(out) : es_make_table(out);
}

bool es_make_table_of_items(EsValue& out, EsValues items) {
    EsValue table;
    if (!es_make_table(table)) return false;
    int32_t position = 0;
    for (const EsValue& item : items) {
        if (!table.table().set(EsKey(++position), item)) return false;
    }
    out = ek::move(table);
    return true;
}
