// Builtins that make and change arrays and tables. They work on the caller's own record, not on a copy.
#include "kernel/script/builtins/families.h"
#include "kernel/script/indexing.h"
#include "kernel/script/operators.h"
#include "kernel/script/table.h"
#include "runtime/ek/algorithm.h"

namespace {

bool has_array(const EsCall& call, size_t argc) {
    return call.argc() == argc && call.args[0].is_array();
}

// An array of one field of every entry, in insertion order.
bool collect_entries(EsTable& table, EsValue EsTableEntry::*field, EsValue& out) {
    if (!es_make_array(out) || !es_reserve(out.array().items, table.count())) return false;
    for (size_t i = 0; i < table.count(); ++i) out.array().items.push_back(table.entry_at(i).*field);
    return true;
}

}  // namespace

bool es_builtin_array(EsCall& call) {
    return es_require_argc(call, 0) && (es_make_array(call.result) || call.out_of_memory("building array"));
}

bool es_builtin_table(EsCall& call) {
    return es_require_argc(call, 0) && (es_make_table(call.result) || call.out_of_memory("building table"));
}

bool es_builtin_len(EsCall& call) {
    if (!es_require_argc(call, 1)) return false;
    return es_value_length(call.args[0], call.result) || call.fail("len expects an array, table, or string");
}

bool es_builtin_push(EsCall& call) {
    if (!has_array(call, 2)) return call.fail("push expects array, value");
    EsArray& array = call.args[0].array();
    if (!es_array_push_copy(array, call.args[1])) return call.out_of_memory("pushing");
    return call.give(es_make_count(array.items.size()));
}

bool es_builtin_pop(EsCall& call) {
    if (!has_array(call, 1) || call.args[0].array().items.empty())
        return call.fail("pop expects a non-empty array");
    ek::vector<EsValue>& items = call.args[0].array().items;
    call.result = ek::move(items.back());
    items.pop_back();
    return true;
}

bool es_builtin_reserve(EsCall& call) {
    int32_t capacity;
    if (!has_array(call, 2) || !es_expect_int_arg(call, 1, capacity, EsIntReading::Position) || capacity < 0)
        return call.fail("reserve expects array, capacity");
    ek::vector<EsValue>& items = call.args[0].array().items;
    if (!es_reserve(items, static_cast<size_t>(capacity))) return call.out_of_memory("reserving array");
    return call.give(es_make_count(items.capacity()));
}

// The default stands in for an impossible lookup, not for a missing element.
bool es_builtin_get(EsCall& call) {
    if (call.argc() < 2 || call.argc() > 3) return call.fail("get expects container, key[, default]");
    if (es_get_indexed_value(call.args[0], call.args[1], call.result)) return true;
    return call.argc() == 3 ? call.give(call.args[2]) : call.fail("get lookup failed");
}

// The result is a new value when the container is a string, or an array that had to become a table.
bool es_builtin_set(EsCall& call) {
    if (call.argc() != 3) return call.fail("set expects container, key, value");
    call.result = call.args[0];
    return es_set_indexed_value(call.result, call.args[1], call.args[2], true) || call.fail("set failed");
}

bool es_builtin_clear(EsCall& call) {
    if (call.argc() != 1) return call.fail("clear expects 1 argument");
    if (!call.has_container(0)) return call.fail("clear expects an array or table");
    if (call.args[0].is_array()) {
        call.args[0].array().items.clear();
    } else {
        call.args[0].table().clear();
    }
    return call.give(es_make_int(0));
}

bool es_builtin_erase(EsCall& call) {
    if (call.argc() != 2) return call.fail("erase expects container, key");
    if (!call.has_container(0)) return call.fail("erase expects an array or table");
    EsValue container = call.args[0];
    if (container.is_array()) {
        const EsValue* item = es_get_indexed_value_mutable(container, call.args[1], false);
        if (item) container.array().items.erase(item);
        return call.give(es_make_bool(item != nullptr));
    }
    const EsKey key(call.args[1]);
    if (!key.is_valid()) return call.fail("erase key must be string, number, or bool");
    return call.give(es_make_bool(container.table().erase(key)));
}

// An array is searched for a value, a table for a key.
bool es_builtin_contains(EsCall& call) {
    if (call.argc() != 2) return call.fail("contains expects container, value");
    if (!call.has_container(0)) return call.fail("contains expects an array or table");
    if (call.args[0].is_array()) {
        for (const EsValue& item : call.args[0].array().items) {
            if (es_value_equals(item, call.args[1])) return call.give(es_make_bool(true));
        }
        return call.give(es_make_bool(false));
    }
    const EsKey key(call.args[1]);
    if (!key.is_valid()) return call.fail("contains key must be string, number, or bool");
    return call.give(es_make_bool(call.args[0].table().find(key) != nullptr));
}

bool es_builtin_keys(EsCall& call) {
    if (call.argc() != 1 || !call.args[0].is_table()) return call.fail("keys expects a table");
    if (!collect_entries(call.args[0].table(), &EsTableEntry::key, call.result))
        return call.out_of_memory("building keys");
    ek::vector<EsValue>& keys = call.result.array().items;
    auto before = [](const EsValue& a, const EsValue& b) { return a.text() < b.text(); };
    return ek::try_sort(keys.begin(), keys.end(), before) || call.out_of_memory("building keys");
}

bool es_builtin_values(EsCall& call) {
    if (call.argc() != 1) return call.fail("values expects 1 argument");
    if (!call.has_container(0)) return call.fail("values expects an array or table");
    if (call.args[0].is_array()) return call.give(call.args[0]);
    return collect_entries(call.args[0].table(), &EsTableEntry::value, call.result) ||
           call.out_of_memory("building values");
}
