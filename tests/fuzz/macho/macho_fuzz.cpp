// Loads any bytes as a program of either width. Nothing outside application memory may be written.
#include <cstdlib>
#include <initializer_list>

#include "kernel/core/loader/loader.h"
#include "kernel/core/platform/loader_context.h"
#include "kernel/core/platform/machine.h"

// Each width gets its own attempt, with a marker byte on either side of application memory to
// reveal a stray write.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t& below = *physical_memory(kApplicationMemoryStart - 1);
    uint8_t& above = *physical_memory(kApplicationMemoryEnd);
    for (MachoArch arch : {MachoArch::X86_64, MachoArch::I386}) {
        MachoSlice slice;
        if (macho_select_slice({data, size}, arch, slice) != nullptr) continue;
        // Set anew before each load, so the second width is judged by its own writes.
        below = above = 0xA5;
        const LoadedProgram program =
            arch == MachoArch::X86_64 ? macho_load_x86_64_image(slice) : macho_load_i386_image(slice);
        const bool inside = program.entry >= kApplicationMemoryStart && program.entry < kApplicationMemoryEnd;
        // The markers must survive a refused load too. The entry point counts only when there is
        // no error, and kApplicationMemoryEnd itself is already outside.
        if (below != 0xA5 || above != 0xA5 || (program.error == nullptr && !inside)) std::abort();
    }
    return 0;
}
