// The table library. It works on a table's sequence: the keys from 1 up to the first that has no value.

#include "lua/library/builtin.h"
#include "lua/values/operators.h"
#include "runtime/base/math.h"
#include "runtime/ek/algorithm.h"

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
    const Value separator(call.has(1) ? call[1].toString() : "");
    Value result("");
    for (size_t position = 1; position <= table.sequenceLength(); ++position) {
        if (position > 1) concatenate(result, separator);
        concatenate(result, table.at(position));
    }
    return result;
}

// Numbers by value; any other pair by its texts.
bool comesBefore(const Value& a, const Value& b) noexcept {
    if (a.isNumber() && b.isNumber()) return numberIsLess(a, b);
    if (a.isString() && b.isString()) return a.text() < b.text();
    return a.toString() < b.toString();
}

// Whether every stable sort gives the same result. With a NaN none is before another, and among numbers and
// texts together the order can go round in a circle: 9, 10, "5", 9.
bool haveConsistentOrder(ValueSpan values) noexcept {
    size_t numbers = 0;
    for (const Value& value : values) {
        if (value.isNumber() && isnan(value.asFloat())) return false;
        numbers += value.isNumber();
    }
    return numbers == 0 || numbers == values.size();
}

// A copy is sorted, so a comparator that fails or changes the table can do no harm.
MultiValue sort(const NativeCall& call) {
    Table& table = call.requireTable(0);
    if (call.has(1) && !call[1].is<LuaFunctionHandle>())
        call.fail("table.sort comparator must be a function");

    ek::vector<Value> elements(table.sequenceLength());
    for (size_t i = 0; i < elements.size(); ++i) elements[i] = table.at(i + 1);
    if (call.has(1)) {
        // A script can watch its comparator being called, so those calls keep the order of insertion.
        ek::insertion_sort(elements.begin(), elements.end(), [&](const Value& a, const Value& b) {
            const Value pair[] = {a, b};
            return firstOrNil(call.vm.callValue(call[1], pair, call.line)).isTruthy();
        });
    } else if (haveConsistentOrder(elements)) {
        ek::sort(elements.begin(), elements.end(), comesBefore);
    } else {
        ek::insertion_sort(elements.begin(), elements.end(), comesBefore);
    }
    for (size_t i = 0; i < elements.size(); ++i) table.setAt(i + 1, ek::move(elements[i]));
    return call[0];
}

constexpr Builtin kBuiltins[] = {
    {"table.remove", 1, 2, remove},
    {"table.concat", 1, 2, concat},
    {"table.sort", 1, 2, sort},
};

}  // namespace

constexpr BuiltinList kTableLibrary = kBuiltins;

}  // namespace eskarn::lua
