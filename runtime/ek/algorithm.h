// Searching, moving and sorting ranges.
#pragma once

#include "runtime/ek/vector.h"

namespace ek {

template <class Iterator, class Predicate>
constexpr Iterator find_if(Iterator first, Iterator last, Predicate matches) {
    while (first != last && !matches(*first)) ++first;
    return first;
}

template <class Iterator, class T>
constexpr Iterator find(Iterator first, Iterator last, const T& value) {
    return ek::find_if(first, last, [&](const auto& item) { return item == value; });
}

template <class Iterator, class T>
constexpr size_t count(Iterator first, Iterator last, const T& value) {
    size_t total = 0;
    for (; first != last; ++first) total += *first == value;
    return total;
}

// Moves the element at `from` to `to`, and each one between them a place toward `from`. The elements are
// reached through `at(index)`, for sequences that lie in no one array, such as a table's keys 1 to n.
template <class At>
void move_through(At&& at, int32_t from, int32_t to) {
    auto* gap = &at(from);
    auto moved = ek::move(*gap);
    const int32_t step = from < to ? 1 : -1;
    for (int32_t index = from; index != to;) {
        auto* next = &at(index += step);
        *gap = ek::move(*next);
        gap = next;
    }
    *gap = ek::move(moved);
}

// The first place in a sorted range whose element does not come before `value`.
template <class T, class Value, class Compare = less<>>
constexpr T* lower_bound(T* first, T* last, const Value& value, Compare before = {}) {
    while (first != last) {
        T* middle = first + (last - first) / 2;
        if (before(*middle, value)) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

// Stable and quadratic. For short ranges, and where scripts can see the order of the comparisons.
// If `before` throws, the range still holds all its elements.
template <class T, class Compare = less<>>
void insertion_sort(T* first, T* last, Compare before = {}) {
    for (T* next = first; next != last; ++next) {
        T* place = next;
        while (place != first && before(*next, place[-1])) --place;
        if (place == next) continue;
        T taken(ek::move(*next));
        for (T* hole = next; hole != place; --hole) *hole = ek::move(hole[-1]);
        *place = ek::move(taken);
    }
}

namespace detail {

// Merges two sorted neighbours, [first, right) and [right, last), into one; of equal elements the left
// ones stay first. `spare` lends room for the left one.
template <class T, class Compare>
void merge(T* first, T* right, T* last, vector<T>& spare, Compare& before) {
    if (!before(*right, right[-1])) return;

    spare.clear();
    for (T* at = first; at != right; ++at) spare.push_back(ek::move(*at));
    for (T* left = spare.begin(); left != spare.end(); ++first) {
        *first = ek::move(right != last && before(*right, *left) ? *right++ : *left++);
    }
}

template <class T, class Compare>
void merge_sort(T* first, T* last, vector<T>& spare, Compare& before) {
    constexpr ptrdiff_t kShortRange = 8;
    if (last - first <= kShortRange) return ek::insertion_sort<T, Compare&>(first, last, before);

    T* right = first + (last - first) / 2;
    merge_sort(first, right, spare, before);
    merge_sort(right, last, spare, before);
    merge(first, right, last, spare, before);
}

}  // namespace detail

// A stable merge sort. An inconsistent `before` gives some order and does no harm; one that throws
// may leave moved-from elements.
template <class T, class Compare = less<>>
void sort(T* first, T* last, Compare before = {}) {
    vector<T> spare;
    detail::merge_sort(first, last, spare, before);
}

// For ranges whose size a script controls: false, with nothing moved, when the room to merge cannot be had.
template <class T, class Compare>
[[nodiscard]] bool try_sort(T* first, T* last, Compare before) {
    vector<T> spare;
    if (!spare.try_reserve(static_cast<size_t>(last - first) / 2)) return false;
    detail::merge_sort(first, last, spare, before);
    return true;
}

}  // namespace ek
