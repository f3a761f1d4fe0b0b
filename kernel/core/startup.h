// The kernel's start-up.
#pragma once

// Everything from the platform layer to the start-up script. Halts if the boot volume cannot be mounted.
void start_kernel();

// Starts the kernel and runs the shell for good. The loader context must have been set.
extern "C" [[noreturn]] void ek_eskarnboot_main();
