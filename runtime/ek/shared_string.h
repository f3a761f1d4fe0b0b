// The string inside an interpreter's value: one word, copied by counting, and never changed while
// anybody else can see it. It remembers its hash, and a NUL follows the last byte.
#pragma once

#include "runtime/ek/hash.h"

namespace ek {

class shared_string {
public:
    // The empty string owns nothing.
    constexpr shared_string() noexcept = default;
    explicit shared_string(string_view text) noexcept { append(text); }
    shared_string(const shared_string& other) noexcept : body_(other.body_) {
        if (body_) ++body_->owners;
    }
    constexpr shared_string(shared_string&& other) noexcept : body_(ek::exchange(other.body_, nullptr)) {}
    constexpr ~shared_string() {
        if (body_ && --body_->owners == 0) ek::free(body_);
    }

    shared_string& operator=(shared_string other) noexcept {
        ek::swap(body_, other.body_);
        return *this;
    }

    size_t size() const noexcept { return body_ ? body_->size : 0; }
    bool empty() const noexcept { return !body_; }
    const char* c_str() const noexcept { return body_ ? body_->bytes() : ""; }
    const char* data() const noexcept { return c_str(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](size_t index) const noexcept { return data()[index]; }
    string_view view() const noexcept { return {c_str(), size()}; }
    operator string_view() const noexcept { return view(); }

    // The same as `ek::hash` of the bytes.
    uint64_t hash() const noexcept {
        if (!body_) return detail::kHashStart;
        if (body_->hash == 0) body_->hash = detail::hash_bytes(body_->bytes(), body_->size);
        return body_->hash;
    }

    // A sole owner appends in place, with room to spare, so that `s += x` in a loop stays linear.
    // Other owners keep the old text. `text` may lie in the string itself.
    [[nodiscard]] bool try_append(string_view text) noexcept { return try_append(text, {}); }
    [[nodiscard]] bool try_append(string_view first, string_view second) noexcept;
    void append(string_view text) noexcept;
    // Makes room for `capacity` bytes in all, so that appending up to there allocates nothing.
    [[nodiscard]] bool try_reserve(size_t capacity) noexcept;

    // Other owners keep the old text.
    [[nodiscard]] bool try_set_byte(size_t index, char byte) noexcept;

    // Becomes `left` followed by `right`, in one allocation. On failure nothing changes.
    [[nodiscard]] bool try_assign(string_view left, string_view right = {}) noexcept;

    template <class Other>
    requires is_same_v<Other, shared_string>
    bool operator==(const Other& other) const noexcept {
        return body_ == other.body_ || view() == other.view();
    }

private:
    struct Body {
        size_t owners;
        size_t size;
        size_t capacity;
        uint64_t hash;  // 0 until somebody asks

        char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
    };

    static Body* try_allocate(size_t capacity) noexcept;

    Body* body_ = nullptr;
};

}  // namespace ek
