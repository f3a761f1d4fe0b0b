// Starts a program as a Linux process.
#include "runtime/base/stack_guard.h"

extern "C" uint32_t ek_program_entry();

int main() {
    ek::note_stack_base();
    ek_program_entry();
}
