// pairs, ipairs, next and select. There are no iterators: the first two give an array of pairs, taken at
// once.
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/sequence.h"

namespace {

bool push_pair(EsValue& array, const EsValue& key, const EsValue& value) {
    EsValue pair;
    return es_make_value_pair(pair, key, value) && es_array_push_copy(array.array(), pair);
}

bool make_numbered_pairs(const EsValue& container, EsValue& out) {
    const EsSequence sequence(container);
    if (!es_make_array(out)) return false;
    for (int32_t position = 1, length = sequence.length(); position <= length; ++position) {
        if (!push_pair(out, es_make_int(position), sequence[position])) return false;
    }
    return true;
}

bool make_keyed_pairs(EsTable& table, EsValue& out) {
    if (!es_make_array(out)) return false;
    for (size_t i = 0; i < table.count(); ++i) {
        const EsTableEntry& entry = table.entry_at(i);
        if (!push_pair(out, entry.key, entry.value)) return false;
    }
    return true;
}

bool give_next(EsCall& call, const EsValue& key, const EsValue& value) {
    return es_make_value_pair(call.result, key, value) || call.out_of_memory("building next result");
}

bool next_in_array(EsCall& call, const EsArray& array, const EsValue& previous) {
    if (!previous.is_nil() && (!previous.is_int() || previous.as_int() < 0)) return true;
    const auto offset = static_cast<size_t>(previous.as_int());
    return offset >= array.items.size() || give_next(call, es_make_count(offset + 1), array.items[offset]);
}

bool next_in_table(EsCall& call, EsTable& table, const EsValue& previous) {
    const EsKey key(previous);
    if (!previous.is_nil() && !key.is_valid()) return call.fail("next expects container[, key]");
    if (table.count() == 0) return true;
    const EsTableEntry* entry = previous.is_nil() ? &table.entry_at(0) : table.entry_after(key);
    return !entry || give_next(call, entry->key, entry->value);
}

}  // namespace

bool es_builtin_pairs(EsCall& call) {
    if (call.argc() != 1) return call.fail("pairs expects 1 argument");
    if (!call.has_container(0)) return call.fail("pairs expects an array or table");
    const EsValue& container = call.args[0];
    return (container.is_array() ? make_numbered_pairs(container, call.result)
                                 : make_keyed_pairs(container.table(), call.result)) ||
           call.out_of_memory("building pairs");
}

bool es_builtin_ipairs(EsCall& call) {
    if (call.argc() != 1) return call.fail("ipairs expects 1 argument");
    if (!call.has_container(0)) return call.fail("ipairs expects an array or table");
    return make_numbered_pairs(call.args[0], call.result) || call.out_of_memory("building ipairs");
}

bool es_builtin_next(EsCall& call) {
    if (call.argc() < 1 || call.argc() > 2) return call.fail("next expects container[, key]");
    if (!call.has_container(0)) return call.fail("next expects an array or table");
    const EsValue& container = call.args[0];
    const EsValue previous = es_value_at(call.args, 1);
    return container.is_array() ? next_in_array(call, container.array(), previous)
                                : next_in_table(call, container.table(), previous);
}

bool es_builtin_select(EsCall& call) {
    if (call.argc() < 2 || !call.args[0].is_int())
        return call.fail("select expects an integer index and values");
    if (call.args[0].as_int() < 1) return call.fail("select index must be >= 1");

    const EsValues all =
        call.argc() == 2 && call.args[1].is_array() ? call.args[1].array().values() : call.args.subspan(1);
    const EsValues selected = all.subspan(static_cast<size_t>(call.args[0].as_int() - 1));
    if (selected.size() <= 1) return call.give(es_value_at(selected, 0));
    return es_make_value_array(call.result, selected) || call.out_of_memory("building array");
}
