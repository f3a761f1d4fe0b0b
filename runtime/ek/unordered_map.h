// A hash map that remembers the order in which its keys arrived; scripts can see that order.
//
// Entries lie in one array in insertion order, chained by index from the buckets. Erasing leaves a
// hole that iteration skips, so it moves nothing and disturbs no other iterator. Holes are squeezed out
// when an insertion finds the array full: any insertion may move the entries.
#pragma once

#include "runtime/ek/hash.h"
#include "runtime/ek/vector.h"

namespace ek {

template <class Key, class Value, class Hash = hash<Key>, class Equal = equal_to<Key>>
class unordered_map {
    using Index = uint32_t;
    static constexpr Index kEndOfChain = UINT32_MAX;
    static constexpr Index kHole = UINT32_MAX - 1;
    static constexpr size_t kFewestBuckets = 8;

    struct Slot {
        pair<Key, Value> entry;
        uint32_t hash;
        Index next;  // in the chain, or kHole
    };

    template <class SlotType>
    class Iterator {
    public:
        Iterator() noexcept = default;
        Iterator(SlotType* at, SlotType* end) noexcept : at_(at), end_(end) {
            while (at_ != end_ && at_->next == kHole) ++at_;
        }
        operator Iterator<const Slot>() const noexcept requires is_same_v<SlotType, Slot> {
            return {at_, end_};
        }

        auto& operator*() const noexcept { return at_->entry; }
        auto* operator->() const noexcept { return &at_->entry; }
        Iterator& operator++() noexcept { return *this = Iterator(at_ + 1, end_); }
        template <class Other>
        bool operator==(const Iterator<Other>& other) const noexcept {
            return at_ == other.at_;
        }

    private:
        friend unordered_map;
        template <class>
        friend class Iterator;

        SlotType* at_ = nullptr;
        SlotType* end_ = nullptr;
    };

public:
    using value_type = pair<Key, Value>;
    using iterator = Iterator<Slot>;
    using const_iterator = Iterator<const Slot>;

    constexpr unordered_map() noexcept = default;
    unordered_map(const unordered_map&) = default;
    unordered_map(unordered_map&& other) noexcept { swap(other); }
    unordered_map(std::initializer_list<value_type> entries) noexcept {
        for (const value_type& entry : entries) emplace(entry.first, entry.second);
    }

    unordered_map& operator=(unordered_map other) noexcept {
        swap(other);
        return *this;
    }

    void swap(unordered_map& other) noexcept {
        slots_.swap(other.slots_);
        buckets_.swap(other.buckets_);
        ek::swap(size_, other.size_);
        ek::swap(leading_holes_, other.leading_holes_);
    }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_t bucket_count() const noexcept { return buckets_.size(); }

    iterator begin() noexcept { return from(leading_holes_); }
    iterator end() noexcept { return from(slots_.size()); }
    const_iterator begin() const noexcept { return const_cast<unordered_map*>(this)->begin(); }
    const_iterator end() const noexcept { return const_cast<unordered_map*>(this)->end(); }

    // A key may be looked up by anything that hashes and compares like it, a view for a string.
    template <class Lookup>
    iterator find(const Lookup& key) noexcept {
        return from(find_index(key, hash_of(key)));
    }
    template <class Lookup>
    const_iterator find(const Lookup& key) const noexcept {
        return const_cast<unordered_map*>(this)->find(key);
    }
    template <class Lookup>
    bool contains(const Lookup& key) const noexcept {
        return find(key) != end();
    }

    // The key's value, or null.
    template <class Lookup>
    Value* get(const Lookup& key) noexcept {
        const size_t index = find_index(key, hash_of(key));
        return index != slots_.size() ? &slots_[index].entry.second : nullptr;
    }
    template <class Lookup>
    const Value* get(const Lookup& key) const noexcept {
        return const_cast<unordered_map*>(this)->get(key);
    }

    // Asking for a missing key is a broken invariant and halts.
    template <class Lookup>
    Value& at(const Lookup& key) noexcept {
        Value* value = get(key);
        if (!value) ek::abort();
        return *value;
    }
    template <class Lookup>
    const Value& at(const Lookup& key) const noexcept {
        return const_cast<unordered_map*>(this)->at(key);
    }

    // Adds the key unless it is there, in which case its value stays. Says whether it was added.
    template <class Lookup, class... Arguments>
    pair<iterator, bool> emplace(Lookup&& key, Arguments&&... arguments) noexcept {
        const uint32_t hash = hash_of(key);
        const size_t index = find_index(key, hash);
        if (index != slots_.size()) return {from(index), false};
        append(
            Slot{{Key(ek::forward<Lookup>(key)), make_value(ek::forward<Arguments>(arguments)...)}, hash, 0});
        return {from(slots_.size() - 1), true};
    }

    template <class Lookup>
    Value& operator[](Lookup&& key) noexcept {
        return emplace(ek::forward<Lookup>(key)).first->second;
    }

    // Returns the entry that followed.
    iterator erase(iterator position) noexcept {
        const auto index = static_cast<Index>(position.at_ - slots_.data());
        Slot& slot = slots_[index];
        Index* link = &bucket_for(slot.hash);
        while (*link != index) link = &slots_[*link].next;
        *link = ek::exchange(slot.next, kHole);
        --size_;
        while (leading_holes_ < slots_.size() && slots_[leading_holes_].next == kHole) ++leading_holes_;

        [[maybe_unused]] const value_type released = ek::move(slot.entry);
        return from(index);
    }

    template <class Lookup>
    size_t erase(const Lookup& key) noexcept {
        const iterator position = find(key);
        if (position == end()) return 0;
        erase(position);
        return 1;
    }

    void clear() noexcept {
        buckets_.clear();
        slots_.clear();
        size_ = leading_holes_ = 0;
    }

    // Makes room for `count` entries, so that adding them allocates nothing.
    [[nodiscard]] bool try_reserve(size_t count) noexcept {
        if (count >= kHole / 2) return false;
        const size_t holes = slots_.size() - size_;
        const bool squeeze = count + holes > slots_.capacity() && holes > size_ / 2;
        if (!slots_.try_grow(squeeze ? count : count + holes)) return false;

        size_t bucket_count = ek::max(buckets_.size(), kFewestBuckets);
        while (count > bucket_count / 4 * 3) bucket_count *= 2;
        if (squeeze || bucket_count != buckets_.size()) {
            if (!buckets_.try_resize(bucket_count)) return false;
            rebuild_buckets();
        }
        return true;
    }

    void reserve(size_t count) noexcept {
        if (!try_reserve(count)) ek::abort();
    }

private:
    template <class Lookup>
    static uint32_t hash_of(const Lookup& key) noexcept {
        return static_cast<uint32_t>(Hash()(key));
    }

    template <class... Arguments>
    static Value make_value(Arguments&&... arguments) noexcept {
        return Value(ek::forward<Arguments>(arguments)...);
    }

    iterator from(size_t index) noexcept { return {slots_.begin() + index, slots_.end()}; }
    Index& bucket_for(uint32_t hash) noexcept { return buckets_[hash & (buckets_.size() - 1)]; }

    // The key's slot, or the number of slots.
    template <class Lookup>
    size_t find_index(const Lookup& key, uint32_t hash) noexcept {
        if (size_ == 0) return slots_.size();
        for (Index index = bucket_for(hash); index != kEndOfChain; index = slots_[index].next) {
            if (slots_[index].hash == hash && keys_equal(slots_[index].entry.first, key)) return index;
        }
        return slots_.size();
    }

    template <class Lookup>
    static bool keys_equal(const Key& stored, const Lookup& key) noexcept {
        if constexpr (is_integral_v<Key>) {
            return Equal()(stored, static_cast<Key>(key));
        } else {
            return Equal()(stored, key);
        }
    }

    void append(Slot&& slot) noexcept {
        if (slots_.size() == slots_.capacity() || size_ >= buckets_.size() / 4 * 3) reserve(size_ + 1);
        slots_.push_back(ek::move(slot));
        link_index(slots_.size() - 1);
        ++size_;
    }

    void link_index(size_t index) noexcept {
        slots_[index].next = ek::exchange(bucket_for(slots_[index].hash), static_cast<Index>(index));
    }

    // Squeezes the holes out and chains what is left.
    void rebuild_buckets() noexcept {
        for (Index& head : buckets_) head = kEndOfChain;
        size_t kept = 0;
        for (Slot& slot : slots_) {
            if (slot.next == kHole) continue;
            if (&slot != &slots_[kept]) slots_[kept] = ek::move(slot);
            link_index(kept++);
        }
        slots_.truncate(kept);
        leading_holes_ = 0;
    }

    vector<Slot> slots_;
    vector<Index> buckets_;  // none, or a power of two
    Index size_ = 0;
    Index leading_holes_ = 0;  // so that emptying a map from its front stays linear
};

}  // namespace ek
