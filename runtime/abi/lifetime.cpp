// Support for static objects, and the ways in which compiled code gives up.
#include "runtime/base/cstdlib.h"

void std::terminate() noexcept {
    abort();
}

extern "C" {

void __cxa_pure_virtual() {
    abort();
}

// With one thread a guard is only a flag.
int __cxa_guard_acquire(uint8_t* guard) {
    return !(*guard & 1);
}
void __cxa_guard_release(uint8_t* guard) {
    *guard |= 1;
}
void __cxa_guard_abort(uint8_t*) {}

// Static destructors never run, and there is no thread-local storage.
[[gnu::weak]] void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}
int _tlv_bootstrap() {
    return 0;
}
}
