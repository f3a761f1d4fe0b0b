// The bare hardware: everything the kernel does that only works on a real processor.
//
// This is the seam under the platform layer. machine_pc.cpp implements it for the PC, and a Linux
// build links a simulated machine in its place, so the code above never knows where it runs.
#pragma once

#include <stdint.h>

// Where the kernel finds the byte at a physical address. Never cast an address to a pointer directly.
uint8_t* physical_memory(uint64_t address);

uint8_t port_read(uint16_t port);
void port_write(uint16_t port, uint8_t value);

// Calls the machine code at a physical address as a function without arguments.
uint32_t machine_call(uint32_t address);

// Runs a program that has been loaded at its link addresses, and gives its result.
uint32_t machine_run_program(uint32_t entry);

// Calls the boot stage's firmware thunk with the address of its command block.
uint64_t machine_call_thunk(uint32_t entry, uint32_t command_block);

// The processor's time-stamp counter. It runs from power-on at a rate that nobody tells the kernel, so it
// measures no time; but it has moved on at every reading, and it stands elsewhere in every boot.
uint64_t machine_timestamp();

// Disables interrupts and stops the processor for good.
[[noreturn]] void machine_halt();
