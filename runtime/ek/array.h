// A fixed number of elements held in place, value-initialised unless given.
#pragma once

#include "runtime/base/language.h"

namespace ek {

template <class T, size_t N>
struct array {
    T items[N]{};

    constexpr size_t size() const noexcept { return N; }
    constexpr T* data() noexcept { return items; }
    constexpr const T* data() const noexcept { return items; }
    constexpr T* begin() noexcept { return items; }
    constexpr const T* begin() const noexcept { return items; }
    constexpr T* end() noexcept { return items + N; }
    constexpr const T* end() const noexcept { return items + N; }
    constexpr T& operator[](size_t index) noexcept { return items[index]; }
    constexpr const T& operator[](size_t index) const noexcept { return items[index]; }

    constexpr void fill(const T& value) {
        for (T& item : items) item = value;
    }
};

}  // namespace ek
