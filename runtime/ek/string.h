// An owned, growable run of bytes. It may hold NULs, and another NUL always follows the last byte.
//
// A new or moved-from string has no buffer and reads as "". Any argument may point into the string
// itself. Running out of memory halts the machine, except in the `try_` operations.
#pragma once

#include "runtime/ek/string_view.h"

namespace ek {

// Keeps a pointer, a length and a capacity, with one byte beyond the capacity for the NUL.
// Constructors and assignments that copy go through `assign`, and changes of length through
// `set_size`, which writes the NUL. Reads and searches work on `view()`, which also serves a
// string without a buffer. Growth may move the buffer, so pointers, iterators and views taken
// earlier must not be used after the string has grown.
class string {
public:
    static constexpr size_t npos = string_view::npos;

    constexpr string() noexcept = default;
    string(const char* text) noexcept : string(string_view(text)) {}
    // An empty run leaves the new string without a buffer, because `clear()` allocates nothing.
    // Otherwise the capacity is exactly `count`.
    string(const char* bytes, size_t count) noexcept { assign(bytes, count); }
    string(string_view text) noexcept : string(text.data(), text.size()) {}
    string(size_t count, char fill) noexcept { resize(count, fill); }
    string(const string& other, size_t position, size_t count = npos) noexcept
        : string(other.view().substr(position, count)) {}

    // Takes the bytes from `first` up to but not including `last`; the size test admits types such
    // as `unsigned char`.
    template <class Byte>
    requires(sizeof(Byte) == 1) string(Byte* first, Byte* last)
    noexcept : string(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first)) {}

    string(const string& other) noexcept : string(other.view()) {}
    // The members start out empty, so the swap leaves `other` without a buffer.
    string(string&& other) noexcept { swap(other); }
    constexpr ~string() {
        if (data_) ek::free(data_);
    }

    // Self-assignment works: `assign` recognises its own bytes and moves them onto themselves.
    string& operator=(const string& other) noexcept { return assign(other.view()); }
    string& operator=(string_view text) noexcept { return assign(text); }
    string& operator=(const char* text) noexcept { return assign(text); }
    string& operator=(string&& other) noexcept {
        // The temporary takes the bytes and carries this string's old buffer away to be freed. On
        // self-move the swap hands the same bytes back.
        string(ek::move(other)).swap(*this);
        return *this;
    }

    void swap(string& other) noexcept {
        ek::swap(data_, other.data_);
        ek::swap(size_, other.size_);
        ek::swap(capacity_, other.capacity_);
    }

    size_t size() const noexcept { return size_; }
    size_t length() const noexcept { return size_; }
    size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    const char* c_str() const noexcept { return data_ ? data_ : ""; }
    const char* data() const noexcept { return c_str(); }
    // The caller may write through this pointer, so a string without a buffer gets a one-byte one
    // here instead of the literal that `c_str()` returns. This can allocate even though the text
    // is empty.
    char* data() noexcept {
        if (!data_) ensure_storage();
        return data_;
    }
    string_view view() const noexcept { return {c_str(), size_}; }
    operator string_view() const noexcept { return view(); }

    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size_; }
    char* begin() noexcept { return data(); }
    // `begin()` and `end()` both go through `data()`: whichever runs first makes the buffer and
    // the other finds it, so they agree on an empty string.
    char* end() noexcept { return data() + size_; }
    const char& operator[](size_t index) const noexcept { return data()[index]; }
    char& operator[](size_t index) noexcept { return data()[index]; }
    // `front` and `back` read the buffer directly and need a string that is not empty.
    char front() const noexcept { return data_[0]; }
    char back() const noexcept { return data_[size_ - 1]; }
    char& back() noexcept { return data_[size_ - 1]; }

    // `reserve` takes exactly what is asked; everything else that grows doubles, if memory allows.
    [[nodiscard]] bool try_reserve(size_t capacity) noexcept;
    // Makes room only; the length stays as it is. When the doubled capacity cannot be had, exactly
    // `size` bytes will do.
    [[nodiscard]] bool try_grow(size_t size) noexcept;
    [[nodiscard]] bool try_resize(size_t size, char fill = '\0') noexcept;
    [[nodiscard]] bool try_append(string_view text) noexcept;
    void reserve(size_t capacity) noexcept;
    void resize(size_t size, char fill = '\0') noexcept;
    // The buffer and its capacity stay for reuse.
    void clear() noexcept {
        if (data_) set_size(0);
    }

    string& assign(const char* bytes, size_t count) noexcept;
    string& assign(string_view text) noexcept { return assign(text.data(), text.size()); }

    string& append(string_view text) noexcept;
    string& append(const char* bytes, size_t count) noexcept { return append(string_view(bytes, count)); }
    string& append(size_t count, char fill) noexcept;
    string& append(const string& other, size_t position, size_t count) noexcept {
        return append(other.view().substr(position, count));
    }
    template <class Byte>
    requires(sizeof(Byte) == 1) string& append(Byte* first, Byte* last) noexcept {
        return append(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
    }

    void push_back(char byte) noexcept {
        // This is also true of a string without a buffer, where both are 0, so `data_` is set by
        // the time the byte is stored. A full string of 16 bytes asks for 17 and gets 32 if memory
        // allows.
        if (size_ == capacity_) grow(size_ + 1);
        data_[size_] = byte;
        set_size(size_ + 1);
    }
    // The string must not be empty, or the size would wrap below 0.
    void pop_back() noexcept { set_size(size_ - 1); }
    string& operator+=(string_view text) noexcept { return append(text); }
    string& operator+=(char byte) noexcept {
        push_back(byte);
        return *this;
    }

    string& replace(size_t position, size_t count, string_view text) noexcept;
    // A position past the end appends, since `replace` cuts its positions to the text.
    string& insert(size_t position, string_view text) noexcept { return replace(position, 0, text); }
    string& erase(size_t position, size_t count = npos) noexcept;
    string substr(size_t position, size_t count = npos) const noexcept {
        // The view converts to a new string, so the result owns a copy of its bytes.
        return view().substr(position, count);
    }

    // The searches take and return positions in the whole string, also when `from` is not 0.
    size_t find(char byte, size_t from = 0) const noexcept { return view().find(byte, from); }
    size_t find(string_view needle, size_t from = 0) const noexcept { return view().find(needle, from); }
    size_t rfind(char byte, size_t from = npos) const noexcept { return view().rfind(byte, from); }
    size_t rfind(string_view needle, size_t from = npos) const noexcept { return view().rfind(needle, from); }
    size_t find_first_of(string_view set, size_t from = 0) const noexcept {
        return view().find_first_of(set, from);
    }
    size_t find_last_of(string_view set, size_t from = npos) const noexcept {
        return view().find_last_of(set, from);
    }
    bool starts_with(string_view prefix) const noexcept { return view().starts_with(prefix); }
    bool ends_with(string_view suffix) const noexcept { return view().ends_with(suffix); }
    int compare(string_view other) const noexcept { return view().compare(other); }
    // The range is cut to the string before comparing, so a position past the end compares as
    // empty text.
    int compare(size_t position, size_t count, string_view other) const noexcept {
        return view().substr(position, count).compare(other);
    }

    // The smallest of 16, 32, 64, ... that holds `size` bytes.
    static size_t growth_for(size_t size) noexcept;

private:
    void ensure_storage() noexcept;
    void grow(size_t size) noexcept;
    size_t pointer_offset(const char* pointer) const noexcept;

    // Needs a buffer, and a `size` no greater than the capacity: the NUL then lands at most on the
    // extra byte.
    void set_size(size_t size) noexcept {
        size_ = size;
        data_[size] = '\0';
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    // A capacity of 0 does not mean that there is no buffer: `ensure_storage` makes one that holds
    // only the NUL. Test `data_` for that.
    size_t capacity_ = 0;  // not counting the final NUL
};

string operator+(string_view left, string_view right) noexcept;
// The view points at the parameter, which lives until the sum has copied it.
inline string operator+(string_view left, char right) noexcept {
    return left + string_view(&right, 1);
}
inline string operator+(char left, string_view right) noexcept {
    return string_view(&left, 1) + right;
}

// A chain of sums appends to its first result instead of copying it again and again.
template <class Left, class Right>
requires is_same_v<Left, string> && is_convertible_v<const Right&, string_view> string
operator+(Left&& left, const Right& right) noexcept {
    // `Left` is plain `string` only for a temporary or moved string; a named one deduces a
    // reference and is left unchanged. In `a + b + c + d` of named strings, the first sum makes a
    // string and the other two append to it.
    return ek::move(left.append(right));
}

}  // namespace ek
