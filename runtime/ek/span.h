// A view of elements that somebody else owns.
#pragma once

#include "runtime/ek/utility.h"

namespace ek {

// Pairs a pointer with a count and copies nothing, so the elements must outlive the span.
// Indexing, `front` and `back` check no bounds, while `subspan` clamps. Constness of the span does
// not reach the elements; for that, `T` itself must be const.
template <class T>
class span {
public:
    using value_type = remove_const_t<T>;
    using iterator = T*;
    using const_iterator = T*;

    constexpr span() noexcept = default;
    constexpr span(T* data, size_t size) noexcept : data_(data), size_(size) {}

    template <size_t N>
    constexpr span(T (&items)[N]) noexcept : span(items, N) {}

    // The assignment must compile, so a const container gives a `span<const int>` but not a
    // `span<int>`.
    template <class Container>
    requires requires(Container& items, T* data) { data = items.data(), items.size(); }
    constexpr span(Container&& items) noexcept : span(items.data(), items.size()) {}

    constexpr T* data() const noexcept { return data_; }
    constexpr size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr T* begin() const noexcept { return data_; }
    constexpr T* end() const noexcept { return data_ + size_; }
    constexpr T& operator[](size_t index) const noexcept { return data_[index]; }
    constexpr T& front() const noexcept { return data_[0]; }
    constexpr T& back() const noexcept { return data_[size_ - 1]; }

    // Both are cut to what there is.
    constexpr span first(size_t count) const noexcept { return subspan(0, count); }
    constexpr span subspan(size_t offset, size_t count = SIZE_MAX) const noexcept {
        // The offset is clamped first so that the subtraction cannot wrap: of 5 elements,
        // `subspan(3, 10)` gives 2 and `subspan(9)` none.
        offset = ek::min(offset, size_);
        return {data_ + offset, ek::min(count, size_ - offset)};
    }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace ek
