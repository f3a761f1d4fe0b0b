// table.sort's order against the exchange sort that defines it, on inputs full of equal values of different
// kinds, NaNs, ints that a float cannot hold, and pairs that cannot be compared.
#include "kernel/script/builtins/table_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// Draws random lists from small pools, sorts one copy with es_exchange_sort and another with
// es_sort_values, and demands the same outcome and the same value at every position. make_pools
// decides which values can meet, and the test picks how many of a pool's leading values a list may
// use. describe writes lists into the failure messages, with an f after floats and quotes around
// strings, so that 1 and 1.0f look different.
std::string describe(const ek::vector<EsValue>& items) {
    std::string text;
    for (const EsValue& item : items) {
        switch (item.type()) {
            case EsValueType::Int: text += std::to_string(item.as_int()); break;
            case EsValueType::Bool: text += item.as_int() ? "true" : "false"; break;
            case EsValueType::Float: text += std::to_string(item.as_float()) + "f"; break;
            case EsValueType::String:
                text += "'" + std::string(item.text().data(), item.text().size()) + "'";
                break;
            default: text += "nil"; break;
        }
        text += ' ';
    }
    return text;
}

// A few values each, so that equal ones meet often.
struct Pool {
    const char* what;
    std::vector<EsValue> values;
};

// The order within a pool matters, since the test draws from a prefix of it. In the last pool the
// nil stands third, so lists drawn from the first one or two values hold only numbers.
std::vector<Pool> make_pools() {
    const float nan = std::nanf("");
    EsValue text, other_text;
    es_make_string(text, "a");
    es_make_string(other_text, "b");
    // A float has 24 bits of precision, so the int 16777217 converts to 16777216.0f, and 33554433
    // to 33554432.0f.
    return {
        {"small numbers",
         {es_make_int(0), es_make_int(1), es_make_int(2), es_make_int(-1), es_make_float(0.0f),
          es_make_float(-0.0f), es_make_float(1.0f), es_make_float(1.5f), es_make_float(2.0f),
          es_make_bool(true), es_make_bool(false)}},
        {"two kinds of one", {es_make_int(1), es_make_float(1.0f), es_make_int(0), es_make_float(2.5f)}},
        {"NaNs",
         {es_make_int(1), es_make_float(1.0f), es_make_float(nan), es_make_float(0.5f), es_make_bool(true)}},
        {"beyond a float's ints",
         {es_make_int(16777216), es_make_int(16777217), es_make_int(16777218), es_make_int(33554433),
          es_make_float(16777216.0f), es_make_float(33554432.0f), es_make_int(33554432), es_make_int(7)}},
        {"strings among numbers",
         {es_make_int(1), es_make_float(1.0f), text, other_text, es_make_bool(true)}},
        {"things with no order", {es_make_int(3), es_make_float(2.0f), EsValue(), es_make_int(1)}},
    };
}

TEST(TableSort, LeavesWhatTheExchangeSortLeaves) {
    std::mt19937 random(17);
    for (const Pool& pool : make_pools()) {
        for (int trial = 0; trial < 3000; ++trial) {
            // The first 2500 trials take 0 to 11 values, so empty lists occur too; the last 500
            // take up to 199.
            const size_t size = trial < 2500 ? random() % 12 : random() % 200;
            // From the first few of the pool, so that some inputs hold one kind of value only.
            const size_t kinds = 1 + random() % pool.values.size();
            ek::vector<EsValue> items, expected;
            for (size_t i = 0; i < size; ++i) items.push_back(pool.values[random() % kinds]);
            expected = items;
            // Taken now because the sort reorders items in place.
            const std::string input = describe(items);

            const bool comparable = es_exchange_sort(expected);
            const EsSortOutcome outcome = es_sort_values(items);
            ASSERT_EQ(outcome, comparable ? EsSortOutcome::Sorted : EsSortOutcome::Incomparable)
                << pool.what << ": " << input;
            bool is_same = true;
            // Compared after Incomparable as well: a sort that gives up must leave the same
            // arrangement as the exchange sort.
            for (size_t i = 0; i < size; ++i) is_same = is_same && items[i].is_identical_to(expected[i]);
            ASSERT_TRUE(is_same) << pool.what << ": " << input << "\ngives " << describe(items) << "\nnot   "
                                 << describe(expected);
        }
    }
}

}  // namespace
