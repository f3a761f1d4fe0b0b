// Functions that the compiler calls on its own, under the names it expects.
#include "runtime/base/memory.h"

// A namespace of their own keeps these out of the way of `ek::libc`; the linker sees the plain names.
namespace compiler_support {
extern "C" {

void* memmove(void* to, const void* from, size_t count) {
    return ek::memmove(to, from, count);
}

void* memcpy(void* to, const void* from, size_t count) {
    return ek::memmove(to, from, count);
}

void* memset(void* to, int byte, size_t count) {
    return ek::memset(to, byte, count);
}

int memcmp(const void* left, const void* right, size_t count) {
    return ek::memcmp(left, right, count);
}

void __bzero(void* to, size_t count) {
    ek::bzero(to, count);
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}
}
}  // namespace compiler_support
