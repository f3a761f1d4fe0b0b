// Hashing: FNV-1a over a key's bytes, with the system's own start value.
#pragma once

#include "runtime/ek/string_view.h"

namespace ek {

namespace detail {

inline constexpr uint64_t kHashStart = 0x14650FB0739D0383;

inline uint64_t hash_bytes(const void* data, size_t count) noexcept {
    constexpr uint64_t kPrime = 0x100000001B3;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = kHashStart;
    for (size_t at = 0; at < count; ++at) hash = (hash ^ bytes[at]) * kPrime;
    return hash;
}

}  // namespace detail

// Integers, enumerations and pointers. Neighbouring integers get neighbouring buckets, in runs of 64, so
// that a large map filled or emptied in the order of its keys touches its memory in order rather than
// missing the cache at every step.
template <class Key>
struct hash {
    uint64_t operator()(Key key) const noexcept {
        static_assert(is_integral_v<Key> || is_enum_v<Key> || is_pointer_v<Key>);
        if constexpr (is_integral_v<Key> && sizeof(Key) > 1) {
            constexpr int kRunBits = 6;
            const auto run = static_cast<Key>(key >> kRunBits);
            return detail::hash_bytes(&run, sizeof run) +
                   (static_cast<uint64_t>(key) & ((1u << kRunBits) - 1));
        } else {
            return detail::hash_bytes(&key, sizeof key);
        }
    }
};

// All kinds of text hash alike, so one kind can look up a key of another.
template <class Key>
requires(is_convertible_v<const Key&, string_view> && !is_pointer_v<Key>) struct hash<Key> {
    template <class Text>
    uint64_t operator()(const Text& text) const noexcept {
        if constexpr (requires { text.hash(); }) {
            return text.hash();
        } else {
            const string_view view = text;
            return detail::hash_bytes(view.data(), view.size());
        }
    }
};

}  // namespace ek
