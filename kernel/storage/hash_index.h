// An open-addressing index over the positions of some array. The array keeps the keys, so a lookup
// brings its own comparison.
#pragma once

#include "kernel/storage/buffer.h"

// 32-bit FNV-1a.
inline uint32_t hash_bytes(const void* bytes, size_t count, uint32_t hash = 0x811C9DC5) {
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 16777619u;
    }
    return hash;
}

class HashIndex {
public:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    // The index is kept at most half full, so every probe ends at an empty slot.
    bool has_room_for(size_t count) const { return count <= slots_.size() / 2; }

    // Empties the index and makes room for `count` positions. A failure changes nothing.
    [[nodiscard]] bool reset(size_t count) {
        size_t slot_count = kFewestSlots;
        while (slot_count / 2 < count) {
            slot_count *= 2;
        }
        if (slot_count > slots_.size() && !slots_.try_resize(slot_count)) {
            return false;
        }
        clear();
        return true;
    }

    void clear() {
        for (uint32_t& slot : slots_) {
            slot = kAbsent;
        }
    }

    void insert(uint32_t hash, size_t position) {
        slots_[probe(hash, [](uint32_t) { return false; })] = static_cast<uint32_t>(position);
    }

    template <typename Matches>
    uint32_t find(uint32_t hash, Matches matches) const {
        return slots_.empty() ? kAbsent : slots_[probe(hash, matches)];
    }

    // Takes out a position that is in the index, filed under `hash`. Later positions of the same run move up
    // into the hole where their own probe would pass it, so no probe ever stops short; `hash_of` gives their
    // hashes.
    template <typename HashOf>
    void erase(uint32_t hash, size_t position, HashOf hash_of) {
        const size_t mask = slots_.size() - 1;
        size_t hole = probe(hash, [&](uint32_t at) { return at == position; });
        for (size_t next = (hole + 1) & mask; slots_[next] != kAbsent; next = (next + 1) & mask) {
            const size_t home = hash_of(slots_[next]) & mask;
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = kAbsent;
    }

private:
    static constexpr size_t kFewestSlots = 16;

    template <typename Matches>
    size_t probe(uint32_t hash, Matches matches) const {
        const size_t mask = slots_.size() - 1;
        size_t slot = hash & mask;
        while (slots_[slot] != kAbsent && !matches(slots_[slot])) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    ek::vector<uint32_t> slots_;
};
