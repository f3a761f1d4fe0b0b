// A stable merge sort, which makes far fewer calls than the insertion and in another order.
//
// For a consistent order every stable sort gives the same result, so the merge gives the insertion's. A
// failing comparator shows which pair it fails on first, which does depend on the order of the calls. The
// merge begins by inserting its first run one element at a time, exactly as the insertion begins, so a
// failure there is the insertion's own; so is running out of stack, which comes from how deep the comparator
// goes and not from one pair. After any other failure the insertion is done after all, and its result or
// its failure stands.

#include "lua/library/comparator_sort.h"

#include "runtime/ek/algorithm.h"

namespace eskarn::lua {
namespace {

constexpr size_t kRun = 8;  // the runs that are sorted by insertion before the merges

ek::vector<size_t> positions(size_t count) {
    ek::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    return order;
}

// Sorts `order` by merging, and tells whether it got past the first run before any failure.
template <class Before>
void mergeSort(ek::vector<size_t>& order, Before& before, bool& pastFirstRun) {
    const size_t count = order.size();
    size_t* const first = order.begin();
    for (size_t start = 0; start < count; start += kRun) {
        ek::insertion_sort<size_t, Before&>(first + start, first + ek::min(start + kRun, count), before);
        pastFirstRun = true;
    }
    ek::vector<size_t> spare;
    for (size_t width = kRun; width < count; width *= 2) {
        for (size_t start = 0; start + width < count; start += 2 * width) {
            ek::detail::merge(first + start, first + start + width, first + ek::min(start + 2 * width, count),
                              spare, before);
        }
    }
}

bool isStackOverflow(ek::string_view message) {
    return message == kStackOverflow;
}

// False, with the walker as it was, when the merge failed in a way that the insertion might not have.
template <class Before>
bool tryMergeSort(ek::vector<size_t>& order, Before& before, LuaVM::Impl& vm) {
    const LuaVM::Impl::Checkpoint start = vm.checkpoint();
    bool pastFirstRun = false;
    try {
        mergeSort(order, before, pastFirstRun);
        return true;
    } catch (const ProtectedRuntimeError& error) {
        if (!pastFirstRun || isStackOverflow(error.message)) throw;
    } catch (const ek::exception& error) {
        if (!pastFirstRun || isStackOverflow(error.what())) throw;
    } catch (...) {  // a break or an exit
        if (!pastFirstRun) throw;
    }
    vm.restore(start);
    return false;
}

}  // namespace

void sortByComparator(ek::vector<Value>& elements, LuaVM::Impl& vm, const Value& comparator,
                      unsigned int line) {
    const auto before = [&](size_t x, size_t p) {
        const Value pair[] = {elements[x], elements[p]};
        return firstOrNil(vm.callValue(comparator, pair, line)).isTruthy();
    };
    ek::vector<size_t> order = positions(elements.size());
    if (!tryMergeSort(order, before, vm)) {
        order = positions(elements.size());
        ek::insertion_sort(order.begin(), order.end(), before);
    }

    ek::vector<Value> sorted;
    sorted.reserve(elements.size());
    for (const size_t element : order) sorted.push_back(ek::move(elements[element]));
    elements = ek::move(sorted);
}

}  // namespace eskarn::lua
