// A view of bytes that somebody else owns, and the searches that all string classes share.
//
// Positions past the end are never an error: searches give `npos` and `substr` gives less.
#pragma once

#include "runtime/base/cstring.h"
#include "runtime/ek/utility.h"

namespace ek {

// Lets text be passed, cut and compared without copying, by holding a pointer and a length. A view
// must not outlive the bytes it points at, and they need not end in a NUL, so `data()` alone does
// not tell where the text stops. Cutting clamps to the text, whereas indexing, `front` and `back`
// check nothing. The comparison operators all rest on `equals` and `compare`.
constexpr size_t string_length(const char* text) noexcept {
    return ek::strlen(text);
}

class string_view {
public:
    // The largest size, so as a count it means "to the end" and as a start for backward searches
    // "from the end".
    static constexpr size_t npos = SIZE_MAX;

    constexpr string_view() noexcept = default;
    constexpr string_view(const char* data, size_t size) noexcept : data_(data), size_(size) {}
    constexpr string_view(const char* text) noexcept : data_(text ? text : ""), size_(string_length(text)) {}

    constexpr const char* data() const noexcept { return data_; }
    constexpr size_t size() const noexcept { return size_; }
    constexpr size_t length() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr const char* begin() const noexcept { return data_; }
    constexpr const char* end() const noexcept { return data_ + size_; }
    constexpr const char& operator[](size_t index) const noexcept { return data_[index]; }
    constexpr char front() const noexcept { return data_[0]; }
    constexpr char back() const noexcept { return data_[size_ - 1]; }

    constexpr string_view substr(size_t position, size_t count = npos) const noexcept {
        // Clamping the position first keeps the subtraction from wrapping: of "hello", `substr(3,
        // 10)` is "lo" and `substr(9)` is an empty view at the end.
        position = ek::min(position, size_);
        return {data_ + position, ek::min(count, size_ - position)};
    }
    // Dropping more than there is, even `npos`, leaves an empty view.
    constexpr void remove_prefix(size_t count) noexcept { *this = substr(count); }
    constexpr void remove_suffix(size_t count) noexcept { size_ -= ek::min(count, size_); }

    size_t find(char byte, size_t from = 0) const noexcept;
    size_t find(string_view needle, size_t from = 0) const noexcept;
    // The one-byte view points at the parameter and is used only during the call.
    size_t rfind(char byte, size_t from = npos) const noexcept { return rfind(string_view(&byte, 1), from); }
    size_t rfind(string_view needle, size_t from = npos) const noexcept;
    // `set` is a list of single bytes, not a text to find: in "key=value", the set "=:" is met at
    // 3.
    size_t find_first_of(string_view set, size_t from = 0) const noexcept { return scan_up(set, from, true); }
    size_t find_first_not_of(string_view set, size_t from = 0) const noexcept {
        return scan_up(set, from, false);
    }
    size_t find_last_of(string_view set, size_t from = npos) const noexcept {
        return scan_down(set, from, true);
    }
    size_t find_last_not_of(string_view set, size_t from = npos) const noexcept {
        return scan_down(set, from, false);
    }

    bool contains(char byte) const noexcept { return find(byte) != npos; }
    // An empty needle is found at 0, so it is contained even in an empty view.
    bool contains(string_view needle) const noexcept { return find(needle) != npos; }
    bool starts_with(char byte) const noexcept { return size_ != 0 && front() == byte; }
    bool ends_with(char byte) const noexcept { return size_ != 0 && back() == byte; }
    // A prefix longer than the text fails on length, since `substr` can return no more than there
    // is.
    bool starts_with(string_view prefix) const noexcept { return substr(0, prefix.size_).equals(prefix); }
    bool ends_with(string_view suffix) const noexcept {
        // The length test comes first because the subtraction would wrap for a longer suffix.
        return size_ >= suffix.size_ && substr(size_ - suffix.size_).equals(suffix);
    }

    // The difference of the first unequal bytes, taken unsigned; else -1, 0 or 1 by length.
    int compare(string_view other) const noexcept;
    bool equals(string_view other) const noexcept {
        // Unequal lengths settle it without reading a byte.
        return size_ == other.size_ && ek::memcmp(data_, other.data_, size_) == 0;
    }

private:
    size_t scan_up(string_view set, size_t from, bool in_set) const noexcept;
    size_t scan_down(string_view set, size_t from, bool in_set) const noexcept;

    // A default view points at a literal, so its `data()` is not null; the constructor from
    // pointer and size stores what it is given.
    const char* data_ = "";
    size_t size_ = 0;
};

// These serve every class that converts to a view.
inline bool operator==(string_view a, string_view b) noexcept {
    return a.equals(b);
}
// The order is by byte value, so "10" comes before "9", and a text comes after its own prefix.
inline bool operator<(string_view a, string_view b) noexcept {
    return a.compare(b) < 0;
}
inline bool operator>(string_view a, string_view b) noexcept {
    return b < a;
}
inline bool operator<=(string_view a, string_view b) noexcept {
    return !(b < a);
}
inline bool operator>=(string_view a, string_view b) noexcept {
    return !(a < b);
}

bool equals_ignoring_case(string_view a, string_view b) noexcept;

// Without the bytes of `blanks` at either end.
string_view trimmed(string_view text, string_view blanks = " \t\n\v\f\r") noexcept;

}  // namespace ek
