// ek's stable merge sort, which makes far fewer calls than the insertion and in another order.
//
// For a consistent order every stable sort gives the same result, so the merge gives the insertion's. It
// sorts positions rather than the elements themselves, so that a failing call, which leaves the positions
// half merged, leaves the elements untouched; nothing catches it on its way out.

#include "lua/library/comparator_sort.h"

#include "runtime/ek/algorithm.h"

namespace eskarn::lua {
namespace {

ek::vector<size_t> positions(size_t count) {
    ek::vector<size_t> order;
    if (!order.try_resize(count)) failOutOfMemory(kSortingTable);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    return order;
}

}  // namespace

void sortByComparator(ek::vector<Value>& elements, LuaVM::Impl& vm, const Value& comparator,
                      unsigned int line) {
    const auto before = [&](size_t x, size_t p) {
        const Value pair[] = {elements[x], elements[p]};
        return firstOrNil(vm.callValue(comparator, pair, line)).isTruthy();
    };
    ek::vector<size_t> order = positions(elements.size());
    if (!ek::try_sort(order.begin(), order.end(), before)) failOutOfMemory(kSortingTable);

    ek::vector<Value> sorted;
    if (!sorted.try_reserve(elements.size())) failOutOfMemory(kSortingTable);
    for (const size_t element : order) sorted.push_back(ek::move(elements[element]));
    elements = ek::move(sorted);
}

}  // namespace eskarn::lua
