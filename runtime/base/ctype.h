// Character classes. ASCII only: any other value, negative ones included, is in no class.
#pragma once

#include "runtime/base/language.h"

namespace ek {
// Sorts single characters into classes and changes their case by comparing ranges, with no table
// or state, so all of it also works in constant expressions. The wider classes are built from the
// narrower ones.
inline namespace libc {

constexpr bool isdigit(int c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool islower(int c) noexcept {
    return c >= 'a' && c <= 'z';
}
constexpr bool isupper(int c) noexcept {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isalpha(int c) noexcept {
    return islower(c) || isupper(c);
}
constexpr bool isalnum(int c) noexcept {
    return isalpha(c) || isdigit(c);
}
constexpr bool isblank(int c) noexcept {
    return c == ' ' || c == '\t';
}
constexpr bool isspace(int c) noexcept {
    // The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isprint(int c) noexcept {
    return c >= ' ' && c <= '~';
}

constexpr int tolower(int c) noexcept {
    return isupper(c) ? c - 'A' + 'a' : c;
}
constexpr int toupper(int c) noexcept {
    return islower(c) ? c - 'a' + 'A' : c;
}

constexpr bool isxdigit(int c) noexcept {
    // Folding the case first lets one range serve both "a" to "f" and "A" to "F".
    return isdigit(c) || (tolower(c) >= 'a' && tolower(c) <= 'f');
}

}  // namespace libc
}  // namespace ek
