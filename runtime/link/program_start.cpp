// Where the kernel enters a program. The linker makes `ek_program_entry` another name for the
// program's own entry function.
#include "runtime/base/stack_guard.h"

extern "C" uint32_t ek_program_entry();

extern "C" uint32_t _start() {
    ek::note_stack_base();
    return ek_program_entry();
}
