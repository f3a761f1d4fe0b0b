// The table's hash index, holes, cached length and remembered sequence, against a plain list.
#include "kernel/script/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// Applies 20000 random sets and erases to a table and to a list of keys in insertion order,
// comparing the two after each step. Blocks of 500 steps alternate between mostly setting and
// mostly erasing, so the table fills and drains repeatedly.
TEST(ScriptTable, BehavesLikeAListOfKeys) {
    EsTable table;
    std::vector<int32_t> keys;
    std::mt19937 random(1);
    for (int step = 0; step < 20000; ++step) {
        const auto key = static_cast<int32_t>(random() % 48);
        const auto place = std::ranges::find(keys, key);
        const bool is_filling = step / 500 % 2 == 0;
        if (random() % 8 < (is_filling ? 7u : 1u)) {
            ASSERT_TRUE(table.set(EsKey(key), es_make_int(key)));
            // Setting a present key keeps its position; one erased and set again goes to the end.
            if (place == keys.end()) keys.push_back(key);
        } else {
            ASSERT_EQ(table.erase(EsKey(key)), place != keys.end());
            std::erase(keys, key);
        }

        // Counts from 1 up to the first gap: keys 0, 1, 2 and 4 give 2.
        int32_t length = 0;
        while (std::ranges::count(keys, length + 1)) ++length;
        ASSERT_EQ(table.numeric_length(), length) << step;
        for (int32_t key = 1; key <= length; ++key)
            ASSERT_EQ(&table.sequence_value(key), table.find(EsKey(key)));
        ASSERT_EQ(table.count(), keys.size());
        if (keys.empty()) continue;
        const size_t position = random() % keys.size();
        ASSERT_EQ(table.entry_at(position).value.as_int(), keys[position]) << step;
        const EsTableEntry* next = table.entry_after(EsKey(keys[position]));
        // -1 stands for no next entry, since keys run from 0 to 47.
        ASSERT_EQ(next ? next->value.as_int() : -1, position + 1 < keys.size() ? keys[position + 1] : -1);
    }
}
