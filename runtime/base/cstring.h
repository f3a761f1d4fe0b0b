// NUL-terminated texts. Bytes compare as unsigned values; there is no locale.
#pragma once

#include "runtime/base/memory.h"

namespace ek {
inline namespace libc {

// A null text has length 0.
constexpr size_t strlen(const char* text) noexcept {
    if (!text) return 0;
    if (__builtin_constant_p(__builtin_strlen(text))) return __builtin_strlen(text);
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

int strcmp(const char* left, const char* right) noexcept;
int strncmp(const char* left, const char* right, size_t limit) noexcept;
int strcoll(const char* left, const char* right) noexcept;
char* strcpy(char* to, const char* from) noexcept;
char* strchr(const char* text, int wanted) noexcept;
size_t strspn(const char* text, const char* accepted) noexcept;
char* strpbrk(const char* text, const char* wanted) noexcept;
char* strstr(const char* text, const char* needle) noexcept;
// A `malloc`ed copy; null for a null text or when memory runs out.
char* strdup(const char* text) noexcept;
const char* strerror(int code) noexcept;

}  // namespace libc
}  // namespace ek
