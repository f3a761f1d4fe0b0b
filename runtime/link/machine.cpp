// What the runtime does differently on the machine itself; tests/host has the Linux counterparts.
#include "runtime/base/cstdlib.h"
#include "runtime/base/program_api.h"
#include "runtime/base/runtime_state.h"

ProgramApiTable& ek_program_api_table() noexcept {
    return *reinterpret_cast<ProgramApiTable*>(kProgramApiAddress);
}

RuntimeState& ek_runtime_state() noexcept {
    return *reinterpret_cast<RuntimeState*>(kRuntimeStateAddress);
}

void ek::libc::abort() noexcept {
    for (;;) asm volatile("cli; hlt");
}
