// The compile-time questions about types that the library needs to ask.
#pragma once

#include "runtime/base/language.h"

namespace ek {

namespace detail {
// clang-format off
template <class T> struct remove_reference { using type = T; };
// An lvalue reference is peeled to its target, and the next line does the same for an rvalue
// reference.
template <class T> struct remove_reference<T&> { using type = T; };
template <class T> struct remove_reference<T&&> { using type = T; };
template <class T> struct remove_const { using type = T; };
template <class T> struct remove_const<const T> { using type = T; };
template <bool, class T, class F> struct conditional { using type = T; };
// Matches when the condition is false. A true condition falls to the primary template, which picks
// `T`.
template <class T, class F> struct conditional<false, T, F> { using type = F; };
// clang-format on
}  // namespace detail

template <class T>
using remove_reference_t = typename detail::remove_reference<T>::type;
// Strips only the outermost const: `int* const` becomes `int*`, while `const int*` stays as it is.
template <class T>
using remove_const_t = typename detail::remove_const<T>::type;
// The reference has to go first, because a const behind a reference is not outermost: `const int&`
// becomes `const int`, then `int`. Volatile is kept.
template <class T>
using remove_cvref_t = remove_const_t<remove_reference_t<T>>;
template <bool Condition, class T, class F>
using conditional_t = typename detail::conditional<Condition, T, F>::type;

template <class A, class B>
inline constexpr bool is_same_v = __is_same(A, B);
template <class From, class To>
inline constexpr bool is_convertible_v = __is_convertible_to(From, To);
// True for bool and the character types too, but not for enumerations.
template <class T>
inline constexpr bool is_integral_v = __is_integral(T);
template <class T>
inline constexpr bool is_signed_v = __is_signed(T);
template <class T>
inline constexpr bool is_enum_v = __is_enum(T);
template <class T>
inline constexpr bool is_pointer_v = __is_pointer(T);
// `vector` relies on this to move elements as plain bytes and to drop them without running
// destructors.
template <class T>
inline constexpr bool is_trivially_copyable_v = __is_trivially_copyable(T);

template <class T>
concept integral = is_integral_v<T>;

using nullptr_t = decltype(nullptr);

}  // namespace ek
