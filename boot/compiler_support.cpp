// The two functions that compiled code may call unasked. The boot stage links no library.
#include <stddef.h>

extern "C" void* memcpy(void* destination, const void* source, size_t size) {
    void* cursor = destination;
    asm volatile("rep movsb" : "+D"(cursor), "+S"(source), "+c"(size) : : "memory");
    return destination;
}

extern "C" void* memset(void* destination, int value, size_t size) {
    void* cursor = destination;
    asm volatile("rep stosb" : "+D"(cursor), "+c"(size) : "a"(value) : "memory");
    return destination;
}
