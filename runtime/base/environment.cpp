// Fixed answers for a machine with no locale, environment, command processor or clock.
#include "runtime/base/cstdlib.h"

namespace ek {
inline namespace libc {

int ek_errno = 0;

const char* setlocale(int, const char*) noexcept {
    return "C";
}

const lconv* localeconv() noexcept {
    static constexpr lconv kConventions;
    return &kConventions;
}

char* getenv(const char*) noexcept {
    return nullptr;
}

int system(const char*) noexcept {
    return -1;
}

long clock() noexcept {
    static long calls = 0;
    return calls++;
}

long time(long* result) noexcept {
    constexpr long kFixedTime = 0x454B4236;
    if (result) *result = kFixedTime;
    return kFixedTime;
}

}  // namespace libc
}  // namespace ek
