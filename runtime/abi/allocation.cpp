// The allocation operators. They never fail and never throw: without memory the machine halts.
#include "runtime/base/memory.h"

void* operator new(size_t size) {
    return ek::allocate_or_halt(size);
}
void* operator new[](size_t size) {
    return ek::allocate_or_halt(size);
}

void operator delete(void* block) noexcept {
    free(block);
}
void operator delete[](void* block) noexcept {
    free(block);
}
void operator delete(void* block, size_t) noexcept {
    free(block);
}
void operator delete[](void* block, size_t) noexcept {
    free(block);
}
