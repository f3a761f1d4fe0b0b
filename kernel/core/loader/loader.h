// Puts a program's segments at their link addresses in application memory.
//
// There is no relocation and no memory protection, so a file is checked whole before its first byte is
// written: a refused program leaves memory as it was.
#pragma once

#include <stdint.h>

#include "kernel/core/loader/macho.h"

struct LoadedProgram {
    const char* error;  // null on success
    uint32_t entry;
};

LoadedProgram macho_load_x86_64_image(MachoSlice image);
LoadedProgram macho_load_i386_image(MachoSlice image);

// Loads whichever image of a thin or universal file this kernel can run.
LoadedProgram macho_load_program(MachoSlice file);
