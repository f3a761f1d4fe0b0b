// A hash map that remembers the order in which its keys arrived; scripts can see that order.
//
// Entries lie in one array in insertion order, chained by index from the buckets. Erasing leaves a hole,
// and every run of holes keeps its length at both of its ends: iteration steps over a run at once, and a
// new hole joins its neighbours in constant time. Holes at the end of the array are dropped at once.
// When the holes between entries outnumber them, erasing squeezes the holes out; when most of the array
// is unused, it moves the entries to a smaller one. Either costs no more than the erasures that made it
// necessary. Holes at the front cost iteration nothing, so they wait for the smaller array.
//
// So inserting and erasing may both move the entries: only the iterator that `erase` returns stays valid.
// A slot number, though, names its entry for as long as the slot generation stays the same: only squeezing
// the holes out renumbers the entries, and it starts a new generation.
#pragma once

#include "runtime/ek/hash.h"
#include "runtime/ek/vector.h"

namespace ek {

template <class Key, class Value, class Hash = hash<Key>, class Equal = equal_to<Key>>
class unordered_map {
    using Index = uint32_t;
    static constexpr Index kHole = 0x80000000;  // marks a hole; the rest of the field is its run's length
    static constexpr Index kEndOfChain = kHole - 1;
    // Erasing leaves at most four slots for each entry, so every index stays below kEndOfChain.
    static constexpr size_t kMostEntries = kHole / 8;
    static constexpr size_t kFewestBuckets = 8;
    static constexpr size_t kLeastSlotRoom = 16;  // the array is not made smaller than this
    static constexpr size_t kMostlyUnused = 4;    // the array shrinks when this many times as large as needed

    struct Slot {
        pair<Key, Value> entry;
        uint32_t hash;
        // The next index in the chain, or kEndOfChain. In a hole, kHole and, at either end of the run of
        // holes it belongs to, the length of that run.
        Index next;
    };

    static bool is_hole(const Slot& slot) noexcept { return slot.next & kHole; }
    static size_t hole_run(const Slot& slot) noexcept { return slot.next & ~kHole; }

    template <class SlotType>
    class Iterator {
    public:
        Iterator() noexcept = default;
        // `at` is an entry, the end, or the first hole of a run.
        Iterator(SlotType* at, SlotType* end) noexcept : at_(at), end_(end) {
            if (at_ != end_ && is_hole(*at_)) at_ += hole_run(*at_);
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

    // Each map keeps its own generation, which only grows, so no slot number survives into other entries.
    void swap(unordered_map& other) noexcept {
        slots_.swap(other.slots_);
        buckets_.swap(other.buckets_);
        ek::swap(size_, other.size_);
        ++generation_;
        ++other.generation_;
    }

    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    size_t bucket_count() const noexcept { return buckets_.size(); }

    iterator begin() noexcept { return from(0); }
    iterator end() noexcept { return from(slots_.size()); }
    const_iterator begin() const noexcept { return const_cast<unordered_map*>(this)->begin(); }
    const_iterator end() const noexcept { return const_cast<unordered_map*>(this)->end(); }

    // A key may be looked up by anything that hashes and compares like it, a view for a string.
    template <class Lookup>
    iterator find(const Lookup& key) noexcept {
        return from(find_index(key));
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
        const size_t index = find_index(key);
        return index != slots_.size() ? &slots_[index].entry.second : nullptr;
    }
    template <class Lookup>
    const Value* get(const Lookup& key) const noexcept {
        return const_cast<unordered_map*>(this)->get(key);
    }

    static constexpr size_t no_slot = SIZE_MAX;

    // The slot of the key's entry, or `no_slot`. Reaching an entry by its slot spares hashing the key.
    template <class Lookup>
    size_t slot_of(const Lookup& key) noexcept {
        const size_t index = find_index(key);
        return index != slots_.size() ? index : no_slot;
    }
    Value& value_in_slot(size_t slot) noexcept { return slots_[slot].entry.second; }
    uint32_t slot_generation() const noexcept { return generation_; }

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
        if (const Index* link = find_link(key, hash)) return {from(*link), false};
        append(
            Slot{{Key(ek::forward<Lookup>(key)), make_value(ek::forward<Arguments>(arguments)...)}, hash, 0});
        return {from(slots_.size() - 1), true};
    }

    template <class Lookup>
    Value& operator[](Lookup&& key) noexcept {
        return emplace(ek::forward<Lookup>(key)).first->second;
    }

    // Returns the entry that followed, which stays valid however the others move.
    iterator erase(iterator position) noexcept {
        const auto index = static_cast<Index>(position.at_ - slots_.data());
        Index* link = &bucket_for(slots_[index].hash);
        while (*link != index) link = &slots_[*link].next;
        return from(erase_at(link));
    }

    template <class Lookup>
    size_t erase(const Lookup& key) noexcept {
        Index* link = find_link(key, hash_of(key));
        if (!link) return 0;
        erase_at(link);
        return 1;
    }

    void clear() noexcept {
        buckets_.clear();
        slots_.clear();
        size_ = 0;
        ++generation_;
    }

    // Makes room for `count` entries, so that adding them allocates nothing.
    [[nodiscard]] bool try_reserve(size_t count) noexcept {
        if (count >= kMostEntries) return false;
        const size_t holes = slots_.size() - size_;
        const bool squeeze = count + holes > slots_.capacity() && holes > size_ / 2;
        if (!slots_.try_grow(squeeze ? count : count + holes)) return false;

        const size_t bucket_count = buckets_for(count, ek::max(buckets_.size(), kFewestBuckets));
        if (squeeze || bucket_count != buckets_.size()) {
            if (!buckets_.try_resize(bucket_count)) return false;
            rebuild(slots_, slots_.size());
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

    // The fewest buckets, from `least` up, that keep `count` entries within three quarters of them.
    static size_t buckets_for(size_t count, size_t least) noexcept {
        size_t bucket_count = least;
        while (count > bucket_count / 4 * 3) bucket_count *= 2;
        return bucket_count;
    }

    iterator from(size_t index) noexcept { return {slots_.begin() + index, slots_.end()}; }
    Index& bucket_for(uint32_t hash) noexcept { return buckets_[hash & (buckets_.size() - 1)]; }

    // The bucket head or chain link that holds the key's index, or null.
    template <class Lookup>
    Index* find_link(const Lookup& key, uint32_t hash) noexcept {
        if (size_ == 0) return nullptr;
        for (Index* link = &bucket_for(hash); *link != kEndOfChain; link = &slots_[*link].next) {
            const Slot& slot = slots_[*link];
            if (slot.hash == hash && keys_equal(slot.entry.first, key)) return link;
        }
        return nullptr;
    }

    // The key's slot, or the number of slots.
    template <class Lookup>
    size_t find_index(const Lookup& key) noexcept {
        const Index* link = find_link(key, hash_of(key));
        return link ? *link : slots_.size();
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
        link_index(slots_, slots_.size() - 1);
        ++size_;
    }

    void link_index(vector<Slot>& slots, size_t index) noexcept {
        Index& head = bucket_for(slots[index].hash);
        slots[index].next = ek::exchange(head, static_cast<Index>(index));
    }

    // Erases the entry whose index `link` holds. Returns where the entry that followed it now lies.
    size_t erase_at(Index* link) noexcept {
        const Index index = *link;
        Slot& slot = slots_[index];
        *link = slot.next;
        --size_;
        // Released last, when the map is whole again, in case the value's destructor looks at it.
        [[maybe_unused]] const value_type released = ek::move(slot.entry);
        return give_back_room(open_hole(index));
    }

    // Makes a hole of the slot, one run with the holes on either side. Returns the index after the run.
    size_t open_hole(size_t index) noexcept {
        size_t first = index;
        size_t length = 1;
        if (index > 0 && is_hole(slots_[index - 1])) {
            const size_t before = hole_run(slots_[index - 1]);
            first -= before;
            length += before;
        }
        if (index + 1 < slots_.size() && is_hole(slots_[index + 1])) length += hole_run(slots_[index + 1]);
        const size_t following = first + length;
        if (following == slots_.size()) {
            slots_.truncate(first);
            return first;
        }
        const auto marker = static_cast<Index>(kHole | length);
        slots_[first].next = slots_[index].next = slots_[following - 1].next = marker;
        return following;
    }

    bool is_mostly_unused() const noexcept {
        return slots_.capacity() > kLeastSlotRoom && slots_.capacity() / kMostlyUnused > size_;
    }

    // Whether squeezing the holes out in place is worth its cost: a run of holes at the front costs nothing.
    bool has_many_holes() const noexcept {
        const size_t holes = slots_.size() - size_;
        if (holes <= size_) return false;
        const size_t leading = is_hole(slots_[0]) ? hole_run(slots_[0]) : 0;
        return holes - leading > size_;
    }

    bool has_room_to_give_back() const noexcept { return has_many_holes() || is_mostly_unused(); }

    // Returns the new index of the slot at `kept`.
    size_t give_back_room(size_t kept) noexcept { return has_room_to_give_back() ? squeeze(kept) : kept; }

    // Squeezes the holes out, into a smaller array and fewer buckets when they are mostly unused. Returns
    // the new index of the slot at `kept`.
    [[gnu::noinline]] size_t squeeze(size_t kept) noexcept {
        const size_t room = 2 * size();
        vector<Slot> smaller;
        if (is_mostly_unused()) (void)smaller.try_reserve(ek::max(room, kLeastSlotRoom));
        // Without a smaller array only the holes could go, and squeezing a few of them on every erase would
        // make emptying the map quadratic while memory is short.
        if (!smaller.capacity() && !has_many_holes()) return kept;
        const size_t bucket_count = buckets_for(room, kFewestBuckets);
        if (bucket_count < buckets_.size()) {
            vector<Index> fewer;
            if (fewer.try_resize(bucket_count)) buckets_.swap(fewer);  // else the present ones serve
        }
        return rebuild(smaller.capacity() ? smaller : slots_, kept);
    }

    // Moves the entries, in order and without holes, to the front of `into` (the slots themselves, or an
    // empty array with room for them all) and chains them anew. Returns the new index of the slot at `kept`.
    size_t rebuild(vector<Slot>& into, size_t kept) noexcept {
        ++generation_;
        for (Index& head : buckets_) head = kEndOfChain;
        const bool in_place = &into == &slots_;
        size_t moved = 0;
        size_t kept_now = SIZE_MAX;
        for (size_t index = 0; index < slots_.size(); ++index) {
            Slot& slot = slots_[index];
            if (is_hole(slot)) {  // the first of its run, since the slot before it is an entry
                index += hole_run(slot) - 1;
                continue;
            }
            if (index == kept) kept_now = moved;
            if (!in_place) {
                into.push_back(ek::move(slot));
            } else if (index != moved) {
                slots_[moved] = ek::move(slot);
            }
            link_index(into, moved++);
        }
        if (in_place) {
            slots_.truncate(moved);
        } else {
            slots_.swap(into);
        }
        return kept_now == SIZE_MAX ? moved : kept_now;
    }

    vector<Slot> slots_;
    vector<Index> buckets_;  // none, or a power of two
    Index size_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace ek
