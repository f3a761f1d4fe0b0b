// Key texts and the hash index of a table.
#include "kernel/script/table.h"

#include "kernel/script/literals.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/digits.h"
#include "runtime/ek/hash.h"

namespace {

// Never 0, which marks an invalid key.
uint32_t key_hash(uint64_t hash) {
    return static_cast<uint32_t>(hash) | 0x80000000u;
}

}  // namespace

EsKey::EsKey(ek::string_view text) {
    set_text(text);
}

EsKey::EsKey(int32_t index) {
    set_index(index);
}

EsKey::EsKey(const EsValue& value) {
    switch (value.type()) {
        case EsValueType::String:
            string_ = &value;
            text_ = value.text();
            hash_ = key_hash(value.bytes().hash());
            break;
        case EsValueType::Int: set_index(value.as_int()); break;
        case EsValueType::Bool: set_text(value.as_int() ? "true" : "false"); break;
        case EsValueType::Float:
            snprintf(digits_, sizeof digits_, "%f", static_cast<double>(value.as_float()));
            set_text(digits_);
            break;
        default: break;
    }
}

void EsKey::set_text(ek::string_view text) {
    text_ = text;
    hash_ = key_hash(ek::hash<ek::string_view>{}(text));
}

void EsKey::set_index(int32_t index) {
    const ek::Digits digits = ek::Digits::of_signed(index);
    memcpy(digits_, digits.c_str(), digits.size());
    set_text({digits_, digits.size()});
}

bool EsKey::make_string(EsValue& out) const {
    if (!string_) return es_make_string(out, text_);
    out = *string_;
    return true;
}

// The bucket or `next` field that leads to the key's entry, or null.
uint32_t* EsTable::find_link(const EsKey& key) {
    if (count_ == 0) return nullptr;
    for (uint32_t* link = &bucket(key.hash()); *link != kNone; link = &entries_[*link].next) {
        const EsTableEntry& entry = entries_[*link];
        if (entry.hash == key.hash() && entry.key.text() == key.text()) return link;
    }
    return nullptr;
}

EsValue* EsTable::find(const EsKey& key) {
    const uint32_t* link = find_link(key);
    return link ? &entries_[*link].value : nullptr;
}

EsValue* EsTable::find_or_create(const EsKey& key) {
    if (EsValue* value = find(key)) return value;

    EsValue key_string;
    if (!key.make_string(key_string) || !make_room()) return nullptr;
    uint32_t& first = bucket(key.hash());
    entries_.push_back(EsTableEntry{ek::move(key_string), EsValue(), key.hash(), first});
    first = static_cast<uint32_t>(entries_.size() - 1);
    ++count_;
    return &entries_.back().value;
}

bool EsTable::set(const EsKey& key, EsValue value) {
    EsValue* slot = find_or_create(key);
    if (slot) *slot = ek::move(value);
    return slot != nullptr;
}

bool EsTable::erase(const EsKey& key) {
    uint32_t* link = find_link(key);
    if (!link) return false;

    int32_t index;
    if (es_parse_int_literal(key.text(), index) && index >= 1 && index <= known_length_)
        forget_sequence_from(index);

    const uint32_t slot = *link;
    *link = entries_[slot].next;
    entries_[slot] = EsTableEntry{};
    --count_;
    if (slot < cursor_slot_) --cursor_position_;
    // Squeezing costs as much as the index is large, so it waits for that many holes.
    if (entries_.size() - count_ > ek::max(count_, buckets_.size() / 8)) rebuild();
    return true;
}

void EsTable::clear() {
    entries_ = {};
    buckets_ = {};
    count_ = cursor_slot_ = cursor_position_ = 0;
    known_length_ = 0;
    sequence_slots_ = {};
}

const EsTableEntry& EsTable::entry_at(size_t position) {
    if (count_ == entries_.size()) return entries_[position];

    if (position < cursor_position_ / 2) cursor_slot_ = cursor_position_ = 0;
    while (cursor_position_ > position) {
        if (!entries_[--cursor_slot_].key.is_nil()) --cursor_position_;
    }
    while (cursor_position_ < position || entries_[cursor_slot_].key.is_nil()) {
        if (!entries_[cursor_slot_++].key.is_nil()) ++cursor_position_;
    }
    return entries_[cursor_slot_];
}

const EsTableEntry* EsTable::entry_after(const EsKey& key) {
    const uint32_t* link = find_link(key);
    if (!link) return nullptr;
    for (size_t slot = *link + 1; slot < entries_.size(); ++slot) {
        if (!entries_[slot].key.is_nil()) return &entries_[slot];
    }
    return nullptr;
}

int32_t EsTable::numeric_length() {
    while (const uint32_t* link = find_link(EsKey(known_length_ + 1))) {
        // A slot that finds no room is only forgotten: the key is still found by its text.
        if (sequence_slots_.size() == static_cast<size_t>(known_length_))
            (void)sequence_slots_.try_push_back(*link);
        ++known_length_;
    }
    return known_length_;
}

EsValue& EsTable::sequence_value_by_key(int32_t position) {
    return *find(EsKey(position));
}

// The key `position` is gone, so the sequence ends before it.
void EsTable::forget_sequence_from(int32_t position) {
    known_length_ = position - 1;
    sequence_slots_.truncate(static_cast<size_t>(known_length_));
}

// Keeps at least as many buckets as entries.
bool EsTable::make_room() {
    if (entries_.size() < buckets_.size()) return true;
    if (entries_.size() >= INT32_MAX || !es_reserve(entries_, entries_.size() + 1)) return false;
    if (!es_reserve(buckets_, entries_.capacity())) return false;
    buckets_.resize(entries_.capacity());
    rebuild();
    return true;
}

// Closes the holes and links every entry anew.
void EsTable::rebuild() {
    for (uint32_t& first : buckets_) first = kNone;
    uint32_t slot = 0;
    for (EsTableEntry& entry : entries_) {
        if (entry.key.is_nil()) continue;
        uint32_t& first = bucket(entry.hash);
        entry.next = first;
        first = slot;
        if (&entry != &entries_[slot]) entries_[slot] = ek::move(entry);
        ++slot;
    }
    entries_.resize(slot);
    cursor_slot_ = cursor_position_ = 0;
    // As many lookups as the squeeze moved entries, or fewer.
    for (size_t index = 0; index < sequence_slots_.size(); ++index)
        sequence_slots_[index] = *find_link(EsKey(static_cast<int32_t>(index + 1)));
}

bool es_table_set_value_field(const EsValue& table, ek::string_view key, const EsValue& value) {
    return table.is_table() && table.table().set(EsKey(key), value);
}

bool es_table_set_string_field(const EsValue& table, ek::string_view key, ek::string_view text) {
    EsValue string;
    return es_make_string(string, text) && es_table_set_value_field(table, key, string);
}

bool es_table_set_bool_field(const EsValue& table, ek::string_view key, bool flag) {
    return es_table_set_value_field(table, key, es_make_bool(flag));
}

bool es_table_set_uint32_field(const EsValue& table, ek::string_view key, uint32_t number) {
    return es_table_set_value_field(table, key, es_make_pointer(number));
}
