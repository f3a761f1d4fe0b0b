// The few declarations that the C++ language itself expects of a library, and the home of the
// standard functions.
//
// System code is always compiled freestanding, also for Linux. Only test code is hosted, and there
// the host's library owns the global names. So our standard functions live in `ek::libc` and our
// streams in `ek::io`: system code sees them under their usual names, and a test can hold
// `ek::strtod` against the host's `strtod`. Code in a header, which both kinds of file include,
// spells out `ek::`.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ek {
inline namespace libc {}
namespace io {}
}  // namespace ek

#if __STDC_HOSTED__

#include <initializer_list>
#include <new>

#else

using namespace ek::libc;

namespace std {

using namespace ek::io;

template <class T>
class initializer_list {
public:
    constexpr initializer_list() noexcept = default;
    constexpr const T* begin() const noexcept { return items_; }
    constexpr const T* end() const noexcept { return items_ + size_; }
    constexpr size_t size() const noexcept { return size_; }

private:
    const T* items_ = nullptr;
    size_t size_ = 0;
};

[[noreturn]] void terminate() noexcept;

}  // namespace std

inline void* operator new(size_t, void* place) noexcept {
    return place;
}
inline void operator delete(void*, void*) noexcept {}

#endif
