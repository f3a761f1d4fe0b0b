// The elements 1 to n of an array, or of a table that has the keys "1" to "n".
#pragma once

#include "kernel/script/table.h"
#include "runtime/ek/algorithm.h"

class EsSequence {
public:
    explicit EsSequence(const EsValue& container) : container_(container) {}

    int32_t length() const {
        return container_.is_array() ? static_cast<int32_t>(container_.array().items.size())
                                     : container_.table().numeric_length();
    }

    // `position` runs from 1 to the length.
    EsValue& operator[](int32_t position) const {
        if (container_.is_array()) return container_.array().items[static_cast<size_t>(position - 1)];
        return container_.table().sequence_value(position);
    }

    // Moves the element at `last` to `position`; the ones from there on move up by one, as a block. Keys
    // past `last` may continue the sequence, and stay as they are.
    void move_to(int32_t position, int32_t last) const {
        if (container_.is_array()) {
            ek::vector<EsValue>& items = container_.array().items;
            EsValue last = ek::move(items.back());
            items.pop_back();
            items.insert(items.begin() + (position - 1), ek::move(last));  // in the room just freed
            return;
        }
        move_in_table(last, position);
    }

    // Takes out the element at `position`; the later ones move down by one, as a block.
    EsValue remove(int32_t position) const {
        if (container_.is_array()) {
            ek::vector<EsValue>& items = container_.array().items;
            EsValue removed = ek::move(items[static_cast<size_t>(position - 1)]);
            items.erase(items.begin() + (position - 1));
            return removed;
        }
        EsTable& table = container_.table();
        const int32_t last = table.numeric_length();
        move_in_table(position, last);
        EsValue removed = ek::move(table.sequence_value(last));
        drop_last();
        return removed;
    }

    // Adds a nil element at the end, or fails when the heap is exhausted.
    bool grow() const {
        if (container_.is_array()) return container_.array().items.try_push_back(EsValue());
        return container_.table().find_or_create(EsKey(length() + 1)) != nullptr;
    }

    void drop_last() const {
        if (container_.is_array()) {
            container_.array().items.pop_back();
        } else {
            container_.table().erase(EsKey(length()));
        }
    }

private:
    void move_in_table(int32_t from, int32_t to) const {
        EsTable& table = container_.table();
        ek::move_through([&](int32_t position) -> EsValue& { return table.sequence_value(position); }, from,
                         to);
    }

    const EsValue& container_;
};
