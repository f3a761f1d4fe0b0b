// table.insert, table.remove, table.concat and table.sort, for arrays and for tables with numbered keys
// alike.
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/sequence.h"
#include "kernel/script/builtins/table_sort.h"
#include "kernel/script/text.h"

namespace {

// Changes, joins and sorts the elements 1 to n through `EsSequence`, which hides whether they lie
// in an array or under numbered keys. Each builtin checks its arguments first, then brings the
// positions into range, because the sequence does not check them itself. Sorting works on a vector
// of values: an array hands over its own, while a table's elements are copied out and written back
// once the sort has succeeded.
bool sort_items(const EsCall& call, ek::vector<EsValue>& items) {
    switch (es_sort_values(items)) {
        case EsSortOutcome::Sorted: return true;
        case EsSortOutcome::Incomparable: return call.fail("table.sort expects comparable values");
        case EsSortOutcome::OutOfMemory: break;
    }
    return call.out_of_memory("sorting table");
}

// A failure leaves the table as it was.
bool sort_table(const EsCall& call) {
    const EsSequence sequence(call.args[0]);
    const int32_t length = sequence.length();
    ek::vector<EsValue> items;
    // Reserved in one go, so the pushes below cannot run out of memory halfway.
    if (!items.try_reserve(static_cast<size_t>(length))) return call.out_of_memory("sorting table");
    // Copied and not moved, because the table must still hold its values if the sort fails.
    for (int32_t position = 1; position <= length; ++position) items.push_back(sequence[position]);
    if (!sort_items(call, items)) return false;
    int32_t position = 0;
    for (EsValue& item : items) sequence[++position] = ek::move(item);
    return true;
}

}  // namespace

bool es_builtin_table_insert(EsCall& call) {
    if (call.argc() < 2 || call.argc() > 3 || !call.has_container(0))
        return call.fail("table.insert expects table[, position], value");
    const EsSequence sequence(call.args[0]);
    const int32_t new_length = sequence.length() + 1;
    int32_t position = new_length;
    if (call.argc() == 3 && !es_expect_int_arg(call, 1, position, EsIntReading::Position)) return false;
    // Out of range positions are pulled in, not refused: with 3 elements, 9 becomes 4 and 0
    // becomes 1.
    position = ek::min(ek::max(position, 1), new_length);

    // Growing comes first, so that running out of memory here leaves the elements where they were.
    if (!sequence.grow()) return call.out_of_memory("inserting");
    // The value is the last argument with or without a position. It goes to the end first and is
    // then moved: x at 2 in a, b, c gives a, b, c, x and then a, x, b, c.
    sequence[new_length] = call.args.back();
    if (position < new_length) sequence.move_to(position, new_length);
    return call.give(es_make_int(new_length));
}

bool es_builtin_table_remove(EsCall& call) {
    if (call.argc() > 2 || !call.has_container(0)) return call.fail("table.remove expects table[, position]");
    const EsSequence sequence(call.args[0]);
    const int32_t length = sequence.length();
    if (length == 0) return true;
    int32_t position = length;
    if (!es_optional_int_arg(call, 1, position, EsIntReading::Position)) return false;
    // Unlike in `table.insert`, a position outside the sequence is not pulled in: nothing is
    // removed and there is no result.
    if (position < 1 || position > length) return true;

    call.result = sequence.remove(position);
    return true;
}

bool es_builtin_table_concat(EsCall& call) {
    if (!call.has_container(0)) return call.fail("table.concat expects table[, sep[, i[, j]]]");
    const EsSequence sequence(call.args[0]);
    int32_t first = 1, last = sequence.length();
    if (!es_optional_int_arg(call, 2, first, EsIntReading::Position)) return false;
    first = ek::max(first, 1);
    if (call.argc() > 3) {
        if (!call.args[3].is_numeric()) return call.fail("table.concat end must be numeric");
        // The end can only be lowered, so the loop stays within the elements. An end before
        // `first` gives an empty string.
        last = ek::min(last, es_position_of_numeric(call.args[3]));
    }

    EsStringBuilder text;
    for (int32_t position = first; position <= last; ++position) {
        // Written before each element but the first, so there is no separator at either end.
        if (position > first && call.argc() > 1) text.append_text_form(call.args[1]);
        text.append_text_form(sequence[position]);
    }
    return text.take(call.result) || call.out_of_memory("concatenating");
}

bool es_builtin_table_sort(EsCall& call) {
    if (call.argc() > 2 || !call.has_container(0)) return call.fail("table.sort expects table[, comparator]");
    if (call.argc() == 2) return call.fail("table.sort comparator is not supported in the bundled runtime");
    const EsValue& container = call.args[0];
    // The result is the container that was passed in, not a sorted copy.
    return (container.is_array() ? sort_items(call, container.array().items) : sort_table(call)) &&
           call.give(container);
}
