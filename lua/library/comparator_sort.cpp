// A stable merge sort, which makes far fewer calls than the insertion and in another order.
//
// For a consistent order every stable sort gives the same result, so the merge gives the insertion's. It
// sorts positions rather than the elements themselves, so that a failing call, which leaves the positions
// half merged, leaves the elements untouched; nothing catches it on its way out.

#include "lua/library/comparator_sort.h"

#include "runtime/ek/algorithm.h"

namespace eskarn::lua {
namespace {

constexpr size_t kRun = 8;  // the runs that are sorted by insertion before the merges

ek::vector<size_t> positions(size_t count) {
    ek::vector<size_t> order;
    if (!order.try_resize(count)) failOutOfMemory(kSortingTable);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    return order;
}

template <class Before>
void mergeSort(ek::vector<size_t>& order, Before& before) {
    const size_t count = order.size();
    size_t* const first = order.begin();
    ek::vector<size_t> spare;  // a left run is never longer than the whole
    if (!spare.try_reserve(count)) failOutOfMemory(kSortingTable);
    for (size_t start = 0; start < count; start += kRun) {
        ek::insertion_sort<size_t, Before&>(first + start, first + ek::min(start + kRun, count), before);
    }
    for (size_t width = kRun; width < count; width *= 2) {
        for (size_t start = 0; start + width < count; start += 2 * width) {
            ek::detail::merge(first + start, first + start + width, first + ek::min(start + 2 * width, count),
                              spare, before);
        }
    }
}

}  // namespace

void sortByComparator(ek::vector<Value>& elements, LuaVM::Impl& vm, const Value& comparator,
                      unsigned int line) {
    const auto before = [&](size_t x, size_t p) {
        const Value pair[] = {elements[x], elements[p]};
        return firstOrNil(vm.callValue(comparator, pair, line)).isTruthy();
    };
    ek::vector<size_t> order = positions(elements.size());
    mergeSort(order, before);

    ek::vector<Value> sorted;
    if (!sorted.try_reserve(elements.size())) failOutOfMemory(kSortingTable);
    for (const size_t element : order) sorted.push_back(ek::move(elements[element]));
    elements = ek::move(sorted);
}

}  // namespace eskarn::lua
