// The table library. It works on a table's sequence: the keys from 1 up to the first that has no value.

#include "lua/library/builtin.h"
#include "lua/library/comparator_sort.h"
#include "lua/library/default_order.h"
#include "lua/values/operators.h"

namespace eskarn::lua {
namespace {

MultiValue remove(const NativeCall& call) {
    Table& table = call.requireTable(0);
    const size_t length = table.sequenceLength();
    if (length == 0) return Value();
    const size_t position = call.has(1) ? call.startOffset(1) + 1 : length;
    return position > length ? Value() : table.removeAt(position);
}

MultiValue concat(const NativeCall& call) {
    Table& table = call.requireTable(0);
    const Value separator = call[1].isString() ? call[1] : Value(call.has(1) ? call[1].toString() : "");
    Value result("");
    for (size_t position = 1; position <= table.sequenceLength(); ++position) {
        if (position > 1) concatenate(result, separator);
        concatenate(result, table.at(position));
    }
    return result;
}

// A copy is sorted, so a comparator that fails or changes the table can do no harm. The table is written
// back whole or, when it has no room to take the sequence into its array part, not at all.
MultiValue sort(const NativeCall& call) {
    Table& table = call.requireTable(0);
    if (call.has(1) && !call[1].is<LuaFunctionHandle>())
        call.fail("table.sort comparator must be a function");
    // Copies, since the comparator's calls may move the arguments (see builtin.h). The first keeps the table.
    const Value sorted = call[0];
    const Value comparator = call[1];

    ek::vector<Value> elements;
    if (!elements.try_resize(table.sequenceLength())) failOutOfMemory(kSortingTable);
    for (size_t i = 0; i < elements.size(); ++i) elements[i] = table.at(i + 1);
    if (call.has(1)) {
        sortByComparator(elements, call.vm, comparator, call.line);
    } else {
        sortByDefaultOrder(elements);
    }
    table.reserveSequence(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) table.setAt(i + 1, ek::move(elements[i]));
    return sorted;
}

constexpr Builtin kBuiltins[] = {
    {"table.remove", 1, 2, remove},
    {"table.concat", 1, 2, concat},
    {"table.sort", 1, 2, sort},
};

}  // namespace

constexpr BuiltinList kTableLibrary = kBuiltins;

}  // namespace eskarn::lua
