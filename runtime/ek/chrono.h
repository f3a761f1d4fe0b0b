// The library's clock. A program has no time source, so the clock counts its own readings.
#pragma once

#include "runtime/base/language.h"

namespace ek::chrono::detail {

inline uint64_t next_clock_tick() noexcept {
    static uint64_t tick = 0;
    return tick++;
}

}  // namespace ek::chrono::detail
