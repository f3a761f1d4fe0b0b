// The hardware seam on a real PC, where the firmware has mapped all memory one to one.
#include "kernel/core/platform/machine.h"

// Implements the hardware seam with pointer casts and single instructions, using physical
// addresses unchanged as data and function pointers.
uint8_t* physical_memory(uint64_t address) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

uint8_t port_read(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

void port_write(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

uint32_t machine_call(uint32_t address) {
    return reinterpret_cast<uint32_t (*)()>(uintptr_t{address})();
}

uint32_t machine_run_program(uint32_t entry) {
    return machine_call(entry);
}

uint64_t machine_call_thunk(uint32_t entry, uint32_t command_block) {
    return reinterpret_cast<uint64_t (*)(uintptr_t)>(uintptr_t{entry})(command_block);
}

uint64_t machine_timestamp() {
    return __builtin_ia32_rdtsc();
}

void machine_halt() {
    // A non-maskable interrupt can wake the processor from hlt even with interrupts disabled, so
    // the loop halts it again.
    for (;;) asm volatile("cli; hlt");
}
