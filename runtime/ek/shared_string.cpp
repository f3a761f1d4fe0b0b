// Building shared strings.
#include "runtime/ek/shared_string.h"

#include "runtime/base/checked.h"
#include "runtime/base/cstdlib.h"
#include "runtime/ek/growth.h"

namespace ek {

// Copies text into counted bodies and changes a body only while it has one owner. When a body is
// shared or too small, a new one is allocated and filled, and the string then drops its share of
// the old one. Allocation comes before any change, so a failed `try_` call leaves the string as it
// was. A fresh body has one owner, size 0 and no NUL yet; the caller writes the bytes and the NUL.
shared_string::Body* shared_string::try_allocate(size_t capacity) noexcept {
    size_t bytes;
    void* storage = checked_add(capacity, sizeof(Body) + 1, bytes) ? malloc(bytes) : nullptr;
    return storage ? new (storage) Body{1, 0, capacity, 0} : nullptr;
}

bool shared_string::try_append(string_view first, string_view second) noexcept {
    const size_t old_size = size();
    size_t new_size;
    if (!checked_add(old_size, first.size(), new_size) || !checked_add(new_size, second.size(), new_size)) {
        return false;
    }
    if (new_size == old_size) return true;

    shared_string old;  // keeps the old bytes alive while the arguments are read
    const bool sole_owner = body_ && body_->owners == 1;
    if (!sole_owner || new_size > body_->capacity) {
        Body* grown = nullptr;
        const auto allocate = [&grown](size_t room) { return (grown = try_allocate(room)) != nullptr; };
        // A sole owner prefers double the need and a copy of shared text just the need: 10 owned
        // bytes plus 5 ask for 30, with 15 as the least that will do.
        if (!detail::try_capacities(new_size, sole_owner ? new_size * 2 : new_size, allocate)) return false;
        if (old_size != 0) memcpy(grown->bytes(), body_->bytes(), old_size);
        old.body_ = exchange(body_, grown);
    }
    char* end = body_->bytes() + old_size;
    memcpy(end, first.data(), first.size());
    if (!second.empty()) memcpy(end + first.size(), second.data(), second.size());
    body_->bytes()[new_size] = '\0';
    body_->size = new_size;
    // The cached hash was for the old bytes; 0 makes `hash()` compute it again.
    body_->hash = 0;
    return true;
}

void shared_string::append(string_view text) noexcept {
    if (!try_append(text)) abort();
}

bool shared_string::try_reserve(size_t capacity) noexcept {
    const size_t old_size = size();
    if (body_ && body_->owners == 1 && capacity <= body_->capacity) return true;
    // A shared body is copied even when it has the room, and `max` keeps a small request from
    // cutting the text.
    Body* grown = try_allocate(max(capacity, old_size));
    if (!grown) return false;
    if (old_size != 0) memcpy(grown->bytes(), body_->bytes(), old_size);
    grown->bytes()[old_size] = '\0';
    grown->size = old_size;
    shared_string old;
    old.body_ = exchange(body_, grown);
    return true;
}

bool shared_string::try_set_byte(size_t index, char byte) noexcept {
    if (body_->owners != 1 && !try_assign(view())) return false;
    body_->bytes()[index] = byte;
    body_->hash = 0;
    return true;
}

bool shared_string::try_assign(string_view left, string_view right) noexcept {
    shared_string joined;
    if (!joined.try_append(left, right)) return false;
    // The arguments may lie in this string: their bytes are already copied, and `joined` releases
    // the old body on return.
    swap(body_, joined.body_);
    return true;
}

}  // namespace ek
