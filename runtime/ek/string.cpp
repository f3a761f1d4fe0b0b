// The operations of `ek::string` that move bytes or allocate.
#include "runtime/ek/string.h"

#include "runtime/base/checked.h"
#include "runtime/base/cstdlib.h"
#include "runtime/ek/growth.h"

namespace ek {

// Manages the buffer behind a string and edits its bytes in place where it can. Growth runs from
// `try_grow` through `try_reserve`, which alone reallocates; the operations without `try_` call
// these and abort on failure. Since growth may move the buffer, arguments that point into the
// string are found as offsets or copied before the old bytes go.
size_t string::growth_for(size_t size) noexcept {
    size_t capacity = 16;
    while (capacity < size && capacity <= SIZE_MAX / 2) capacity *= 2;
    return max(capacity, size);
}

// Where `pointer` lies in this string's bytes (its end included), or npos.
size_t string::pointer_offset(const char* pointer) const noexcept {
    // Unsigned subtraction wraps for a pointer below the buffer, so the one comparison with
    // `size_` covers both sides.
    const size_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(data_);
    return data_ && offset <= size_ ? offset : npos;
}

void string::ensure_storage() noexcept {
    data_ = static_cast<char*>(allocate_or_halt(1));
    set_size(0);
}

bool string::try_reserve(size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    // Adding the NUL's byte would wrap to 0.
    if (capacity == SIZE_MAX) return false;
    auto* grown = static_cast<char*>(realloc(data_, capacity + 1));
    // A failed `realloc` leaves the old buffer valid, so `data_` is replaced only after this test.
    if (!grown) return false;
    data_ = grown;
    capacity_ = capacity;
    set_size(size_);
    return true;
}

bool string::try_grow(size_t size) noexcept {
    return size <= capacity_ ||
           detail::try_capacities(size, growth_for(size), [this](size_t room) { return try_reserve(room); });
}

bool string::try_resize(size_t size, char fill) noexcept {
    if (!try_grow(size)) return false;
    if (size > size_) memset(data_ + size_, fill, size - size_);
    // Without a buffer the size here can only be 0, and there is nowhere to write a NUL.
    if (data_) set_size(size);
    return true;
}

bool string::try_append(string_view text) noexcept {
    if (!text.data()) return true;
    const size_t offset = pointer_offset(text.data());
    const size_t count = offset == npos ? text.size() : min(text.size(), size_ - offset);
    if (count == 0) return true;
    size_t size;
    if (!checked_add(size_, count, size) || !try_grow(size)) return false;
    // The source is worked out again from its offset because `try_grow` may have moved the buffer.
    // Appending the view "bc" of "abc" to itself has offset 1 and count 2, and gives "abcbc".
    memcpy(data_ + size_, offset == npos ? text.data() : data_ + offset, count);
    set_size(size);
    return true;
}

void string::reserve(size_t capacity) noexcept {
    if (!try_reserve(capacity)) abort();
}

void string::grow(size_t size) noexcept {
    if (!try_grow(size)) abort();
}

void string::resize(size_t size, char fill) noexcept {
    if (!try_resize(size, fill)) abort();
}

string& string::append(string_view text) noexcept {
    if (!try_append(text)) abort();
    return *this;
}

string& string::append(size_t count, char fill) noexcept {
    size_t size;
    if (!checked_add(size_, count, size)) abort();
    resize(size, fill);
    return *this;
}

string& string::assign(const char* bytes, size_t count) noexcept {
    const size_t offset = pointer_offset(bytes);
    if (offset != npos) count = min(count, size_ - offset);
    if (!bytes || count == 0) {
        clear();
        return *this;
    }
    // For bytes inside this string the count is at most `size_`, so this does not reallocate and
    // `bytes` stays valid.
    reserve(count);
    memmove(data_, bytes, count);
    set_size(count);
    return *this;
}

string& string::replace(size_t position, size_t count, string_view text) noexcept {
    const string_view rest = view().substr(position);
    // The result is built apart before it is assigned, so `text` may lie in this string. Replacing
    // 3 bytes at 1 in "hello" with "u" joins "h", "u" and "o".
    return *this = view().substr(0, position) + text + rest.substr(count);
}

string& string::erase(size_t position, size_t count) noexcept {
    if (position >= size_) return *this;
    // Erasing 2 bytes at 1 from "hello" moves the tail "lo" to 1 and leaves "hlo".
    const string_view tail = view().substr(position).substr(count);
    memmove(data_ + position, tail.data(), tail.size());
    set_size(position + tail.size());
    return *this;
}

string operator+(string_view left, string_view right) noexcept {
    string sum;
    sum.reserve(left.size() + right.size());
    sum.append(left).append(right);
    return sum;
}

}  // namespace ek
