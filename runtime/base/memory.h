// Allocation and operations on raw bytes.
#pragma once

#include "runtime/base/language.h"

namespace ek {

namespace detail {
void move_bytes(void* to, const void* from, size_t count) noexcept;
void fill_bytes(void* to, uint8_t byte, size_t count) noexcept;
}  // namespace detail

inline namespace libc {

// In the kernel these are the heap itself; in a program they ask the kernel.
void* malloc(size_t size) noexcept;
void* realloc(void* block, size_t size) noexcept;
void free(void* block) noexcept;
void* calloc(size_t count, size_t size) noexcept;

inline void* memmove(void* to, const void* from, size_t count) noexcept {
    detail::move_bytes(to, from, count);
    return to;
}

// A count known at compile time becomes a few register moves.
[[gnu::always_inline]] inline void* memcpy(void* to, const void* from, size_t count) noexcept {
    if (__builtin_constant_p(count)) return __builtin_memcpy(to, from, count);
    return ek::memmove(to, from, count);
}

[[gnu::always_inline]] inline void* memset(void* to, int byte, size_t count) noexcept {
    if (__builtin_constant_p(count)) return __builtin_memset(to, byte, count);
    detail::fill_bytes(to, static_cast<uint8_t>(byte), count);
    return to;
}

inline void bzero(void* to, size_t count) noexcept {
    ek::memset(to, 0, count);
}

int memcmp(const void* left, const void* right, size_t count) noexcept;
void* memchr(const void* bytes, int wanted, size_t count) noexcept;

}  // namespace libc

// `malloc` for those who cannot go on without the memory: halts the machine instead of failing.
[[gnu::returns_nonnull]] void* allocate_or_halt(size_t size) noexcept;

}  // namespace ek
