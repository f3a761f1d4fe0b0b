// table.sort's order, found without comparing every pair.
//
// While the values that compare equal are all alike, every sort leaves the same order, so a merge sort does.
// Among numbers the comparisons still form an order when equal ones differ in kind, and where each of them
// ends up follows from where the values stood (`order_class`). A NaN is equal to everything, so the exchange
// sort never moves one, and sorts the other numbers around it. Only ints that are equal to a float without
// being the same number (16777217 and 16777216.0) make equality intransitive; nothing short of the exchange
// sort itself gives its order then.
#include "kernel/script/builtins/table_sort.h"

#include "runtime/base/math.h"
#include "runtime/ek/algorithm.h"

namespace {

bool is_nan(const EsValue& value) {
    return value.is_float() && isnan(value.as_float());
}

// A number, and where it stood among those that are not NaN.
struct Placed {
    EsValue number;
    double value;  // exact: a double holds every int and every float
    size_t position;
};

// Counts of the numbers below a bound, with sums and searches in log time.
class Tally {
public:
    bool try_start(size_t bound) { return counts_.try_resize(bound + 1, 0); }

    void add(size_t number) { change(number, 1); }
    void remove(size_t number) { change(number, SIZE_MAX); }

    // How many of the counted numbers are smaller.
    size_t below(size_t number) const {
        size_t sum = 0;
        for (size_t at = number; at > 0; at &= at - 1) sum += counts_[at];
        return sum;
    }

    // The counted number that has `rank` counted numbers below it.
    size_t with_rank(size_t rank) const {
        size_t step = 1;
        while (step * 2 < counts_.size()) step *= 2;
        size_t at = 0;
        for (; step > 0; step /= 2) {
            if (at + step >= counts_.size() || counts_[at + step] > rank) continue;
            at += step;
            rank -= counts_[at];
        }
        return at;
    }

private:
    // Wraps around for a removal.
    void change(size_t number, size_t by) {
        for (size_t at = number + 1; at < counts_.size(); at += at & (0 - at)) counts_[at] += by;
    }

    ek::vector<size_t> counts_;  // of a binary indexed tree, from 1
};

// The end of the run of numbers equal to the one at `start`.
size_t run_end(const ek::vector<Placed>& placed, size_t start) {
    size_t end = start + 1;
    while (end < placed.size() && placed[end].value == placed[start].value) ++end;
    return end;
}

bool is_mixed(const Placed* run, size_t count) {
    for (size_t member = 1; member < count; ++member) {
        if (!run[member].number.is_identical_to(run[0].number)) return true;
    }
    return false;
}

// Whether an int is equal to a float without being the same number. As the ints rise, so do the floats
// nearest to them, so one walk over the floats finds them all.
bool has_rounded_match(const ek::vector<Placed>& placed) {
    const Placed* next_float = placed.begin();
    for (const Placed& number : placed) {
        if (number.number.is_float() || number.number.as_float() == number.value) continue;
        const double rounded = number.number.as_float();
        while (next_float != placed.end() &&
               (!next_float->number.is_float() || next_float->value < rounded)) {
            ++next_float;
        }
        if (next_float != placed.end() && next_float->value == rounded) return true;
    }
    return false;
}

// Puts the members of one class (equal numbers, in the order in which they stood) in the exchange sort's
// order.
//
// The smaller numbers are placed first, one in each pass, and such a pass changes the members' order in one
// way only: when members stand before every smaller number still to be placed, the first of them moves to
// where the first of those smaller numbers stood, behind the other members. Larger numbers play no part, and
// once the smaller numbers are placed the order stays. So each smaller number turns the members before it
// once round, the first becoming the last.
//
// The members met so far are a ring with a head: a turn moves the head on, and the next member goes in just
// before the head. Where each member ends up follows from the places at which the members went in, taken from
// the last one back, each taking the free place of its rank.
bool order_class(Placed* run, size_t count, size_t smaller, const ek::vector<size_t>& smaller_before) {
    ek::vector<size_t> entry;
    ek::vector<EsValue> ring;
    Tally free_places;
    if (!entry.try_resize(count) || !ring.try_resize(count) || !free_places.try_start(count)) return false;

    size_t head = 0, turns_so_far = 0;
    for (size_t member = 0; member < count; ++member) {
        const size_t turns = smaller_before[run[member].position];
        if (member > 0) head = (head + turns - turns_so_far) % member;
        entry[member] = head++;
        turns_so_far = turns;
    }
    head = (head + smaller - turns_so_far) % count;

    for (size_t place = 0; place < count; ++place) free_places.add(place);
    for (size_t member = count; member-- > 0;) {
        const size_t place = free_places.with_rank(entry[member]);
        free_places.remove(place);
        ring[place] = run[member].number;
    }
    for (size_t member = 0; member < count; ++member) run[member].number = ring[(head + member) % count];
    return true;
}

// For each run of equal numbers that are not all alike. A class is known by where its run starts, which is
// also how many numbers are smaller.
bool order_classes(ek::vector<Placed>& placed) {
    ek::vector<size_t> smaller_before;  // by position
    Tally classes;
    if (!smaller_before.try_resize(placed.size()) || !classes.try_start(placed.size())) return false;
    for (size_t start = 0, end; start < placed.size(); start = end) {
        end = run_end(placed, start);
        for (size_t member = start; member < end; ++member) smaller_before[placed[member].position] = start;
    }
    for (size_t& count : smaller_before) {
        const size_t start = count;
        count = classes.below(start);
        classes.add(start);
    }

    for (size_t start = 0, end; start < placed.size(); start = end) {
        end = run_end(placed, start);
        Placed* run = placed.begin() + start;
        if (is_mixed(run, end - start) && !order_class(run, end - start, start, smaller_before)) return false;
    }
    return true;
}

EsSortOutcome sort_numbers(ek::vector<EsValue>& items) {
    ek::vector<Placed> placed;
    if (!placed.try_reserve(items.size())) return EsSortOutcome::OutOfMemory;
    for (const EsValue& item : items) {
        if (is_nan(item)) continue;
        const double value = item.is_float() ? double(item.as_float()) : double(item.as_int());
        placed.push_back(Placed{item, value, placed.size()});
    }
    auto before = [](const Placed& a, const Placed& b) { return a.value < b.value; };
    if (!ek::try_sort(placed.begin(), placed.end(), before)) return EsSortOutcome::OutOfMemory;

    if (has_rounded_match(placed)) {
        es_exchange_sort(items);
        return EsSortOutcome::Sorted;
    }
    if (!order_classes(placed)) return EsSortOutcome::OutOfMemory;
    size_t next = 0;
    for (EsValue& item : items) {
        if (!is_nan(item)) item = placed[next++].number;
    }
    return EsSortOutcome::Sorted;
}

template <class Test>
bool are_all(const ek::vector<EsValue>& items, Test test) {
    for (const EsValue& item : items) {
        if (!test(item)) return false;
    }
    return true;
}

}  // namespace

EsSortOutcome es_sort_values(ek::vector<EsValue>& items) {
    if (are_all(items, [](const EsValue& item) { return item.is_string(); })) {
        auto before = [](const EsValue& a, const EsValue& b) { return a.text() < b.text(); };
        return ek::try_sort(items.begin(), items.end(), before) ? EsSortOutcome::Sorted
                                                                : EsSortOutcome::OutOfMemory;
    }
    if (are_all(items, [](const EsValue& item) { return item.is_numeric(); })) return sort_numbers(items);
    // Values that cannot all be compared with one another: the first pass meets such a pair.
    return es_exchange_sort(items) ? EsSortOutcome::Sorted : EsSortOutcome::Incomparable;
}

bool es_exchange_sort(ek::vector<EsValue>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            int order;
            if (!es_value_compare(items[i], items[j], order)) return false;
            if (order > 0) ek::swap(items[i], items[j]);
        }
    }
    return true;
}
