// Script tables: values under text keys, in the order in which the keys first came.
//
// Entries lie in one vector and a hash index points into it. Erasing leaves a hole, which is squeezed out
// later, so no operation costs more than a constant on average. The table also remembers where the keys
// "1", "2", "3"... lie, so that walking its sequence, as the table library does, needs no lookups.
#pragma once

#include "kernel/script/value.h"

// The text under which a value files in a table. It borrows from the value it was made of.
class EsKey {
public:
    explicit EsKey(ek::string_view text);
    explicit EsKey(int32_t index);
    // Only ints, floats, strings and bools have a key text: test `is_valid`.
    explicit EsKey(const EsValue& value);
    EsKey(const EsKey&) = delete;

    bool is_valid() const { return hash_ != 0; }
    ek::string_view text() const { return text_; }
    uint32_t hash() const { return hash_; }
    bool make_string(EsValue& out) const;

private:
    void set_text(ek::string_view text);
    void set_index(int32_t index);

    ek::string_view text_;
    uint32_t hash_ = 0;
    const EsValue* string_ = nullptr;  // shared rather than copied when the key is stored
    char digits_[56];                  // the largest float has 39 digits before its point
};

struct EsTableEntry {
    EsValue key;  // a string, or nil in a hole
    EsValue value;
    uint32_t hash;
    uint32_t next;  // in the same bucket
};

// Pointers into a table last until its next insertion or erasure.
class EsTable : public EsHolder {
public:
    size_t count() const { return count_; }

    EsValue* find(const EsKey& key);
    // Appends a nil entry when the key is new. Null when the heap is exhausted.
    EsValue* find_or_create(const EsKey& key);
    bool set(const EsKey& key, EsValue value);
    bool erase(const EsKey& key);
    void clear();

    // The entry at a position below `count()`. Walking the positions in order is cheap.
    const EsTableEntry& entry_at(size_t position);
    // Null when the key is missing or the last.
    const EsTableEntry* entry_after(const EsKey& key);

    // How many of the keys "1", "2", "3"... are present before the first gap.
    int32_t numeric_length();
    // The value under the key `position`, which runs from 1 to `numeric_length()`.
    EsValue& sequence_value(int32_t position) {
        const auto index = static_cast<size_t>(position - 1);
        if (index < sequence_slots_.size()) return entries_[sequence_slots_[index]].value;
        return sequence_value_by_key(position);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    uint32_t& bucket(uint32_t hash) { return buckets_[hash & (buckets_.size() - 1)]; }
    uint32_t* find_link(const EsKey& key);
    bool make_room();
    void rebuild();
    void forget_sequence_from(int32_t position);
    EsValue& sequence_value_by_key(int32_t position);

    ek::vector<EsTableEntry> entries_;
    ek::vector<uint32_t> buckets_;
    size_t count_ = 0;
    int32_t known_length_ = 0;  // the keys up to this one are all present
    // The slots of the keys "1", "2"... up to at most `known_length_`: fewer only when the heap ran out.
    ek::vector<uint32_t> sequence_slots_;
    // Where the last walk stopped: `cursor_position_` live entries lie before `entries_[cursor_slot_]`.
    size_t cursor_slot_ = 0;
    size_t cursor_position_ = 0;
};

inline EsTable& EsValue::table() const {
    return *static_cast<EsTable*>(holder());
}

// Field setters for result tables. They fail when the heap is exhausted.
bool es_table_set_value_field(const EsValue& table, ek::string_view key, const EsValue& value);
bool es_table_set_string_field(const EsValue& table, ek::string_view key, ek::string_view text);
bool es_table_set_bool_field(const EsValue& table, ek::string_view key, bool flag);
// Stores a pointer value, the only kind that holds every unsigned 32-bit number.
bool es_table_set_uint32_field(const EsValue& table, ek::string_view key, uint32_t number);
