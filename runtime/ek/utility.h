// Moving, forwarding, comparing and pairing values.
#pragma once

#include "runtime/ek/type_traits.h"

namespace ek {

// Moves nothing itself: the cast only lets a move constructor or move assignment be chosen.
template <class T>
constexpr remove_reference_t<T>&& move(T&& value) noexcept {
    return static_cast<remove_reference_t<T>&&>(value);
}

// `T` cannot be deduced from this parameter, so callers must name it. An lvalue reference `T`
// gives back an lvalue, any other an rvalue.
template <class T>
constexpr T&& forward(remove_reference_t<T>& value) noexcept {
    return static_cast<T&&>(value);
}

template <class T>
constexpr void swap(T& a, T& b) noexcept {
    T held(ek::move(a));
    a = ek::move(b);
    b = ek::move(held);
}

// `U` defaults to `T`, so a braced value such as `{}` works as well.
template <class T, class U = T>
constexpr T exchange(T& place, U&& value) noexcept {
    T old(ek::move(place));
    place = ek::forward<U>(value);
    return old;
}

template <class To, class From>
constexpr To bit_cast(const From& value) noexcept {
    return __builtin_bit_cast(To, value);
}

// Both arguments must have the same type, or `T` must be named. Equal values give `a`.
template <class T>
constexpr T min(T a, T b) noexcept {
    return b < a ? b : a;
}

template <class T>
constexpr T max(T a, T b) noexcept {
    return a < b ? b : a;
}

// Should the bounds be crossed, `highest` wins: 5 between 8 and 3 is raised to 8, then lowered to
// 3.
template <class T>
constexpr T clamp(T value, T lowest, T highest) noexcept {
    return ek::min(ek::max(value, lowest), highest);
}

// Accepts only true arrays; a pointer does not match.
template <class T, size_t N>
constexpr size_t size(const T (&)[N]) noexcept {
    return N;
}

template <class T = void>
struct less {
    template <class A, class B>
    constexpr bool operator()(const A& a, const B& b) const {
        return a < b;
    }
};

// The arguments may differ in type, so `unordered_map` can compare a stored key with a lookup key
// without converting it.
template <class T = void>
struct equal_to {
    template <class A, class B>
    constexpr bool operator()(const A& a, const B& b) const {
        return a == b;
    }
};

template <class First, class Second>
struct pair {
    First first{};
    Second second{};

    constexpr pair() = default;

    template <class A = First, class B = Second>
    constexpr pair(A&& a, B&& b) : first(ek::forward<A>(a)), second(ek::forward<B>(b)) {}

    constexpr bool operator==(const pair& other) const {
        return first == other.first && second == other.second;
    }
};

// Taking the arguments by value drops references and const, and turns a string literal into a
// pointer.
template <class First, class Second>
pair(First, Second) -> pair<First, Second>;

}  // namespace ek
