// Linux stand-ins for the machine under the runtime: memory for the heap, and halting.
#include <stdio.h>
#include <stdlib.h>

#include "runtime/base/cstdlib.h"
#include "runtime/base/runtime_state.h"

namespace {

// A static array lies below 4 GiB, as the API table's 32-bit addresses need. Linux backs only the
// pages that get touched.
alignas(4096) uint8_t gMemory[1024 * 1024 * 1024];

}  // namespace

RuntimeState& ek_runtime_state() noexcept {
    static RuntimeState state;
    state.range32_count = 1;
    state.ranges32[0] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gMemory)), sizeof gMemory};
    return state;
}

void ek::libc::abort() noexcept {
    fflush(stdout);
    fputs("the machine halted\n", stderr);
    ::abort();
}
