// The program loader.
#include "kernel/core/loader/loader.h"

#include "kernel/core/platform/loader_context.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/script.h"

namespace {

const char* check_placement(const MachoImage& image) {
    if (image.entry < kApplicationMemoryStart) return "Mach-O entry point maps below application memory";
    if (image.entry >= kApplicationMemoryEnd) return "Mach-O entry point maps above application memory";
    for (const MachoSegment& segment : image) {
        if (segment.address < kApplicationMemoryStart) return "Mach-O segment maps below application memory";
        if (segment.end() > kApplicationMemoryEnd) return "Mach-O segment maps above application memory";
    }
    return nullptr;
}

LoadedProgram load_image(MachoSlice slice, MachoArch arch) {
    MachoImage image;
    if (const char* error = macho_parse_image(slice, arch, image)) return {error, 0};
    if (const char* error = check_placement(image)) return {error, 0};
    for (const MachoSegment& segment : image) {
        es_forget_native_callbacks(segment.address, segment.end());
        macho_copy_segment(image, segment, physical_memory(segment.address));
    }
    return {nullptr, image.entry};
}

}  // namespace

LoadedProgram macho_load_x86_64_image(MachoSlice image) {
    return load_image(image, MachoArch::X86_64);
}

LoadedProgram macho_load_i386_image(MachoSlice image) {
    return load_image(image, MachoArch::I386);
}

LoadedProgram macho_load_program(MachoSlice file) {
    // A kernel calls a program like a function, so it can only run code of its own width.
    constexpr bool kIs64Bit = sizeof(void*) == 8;
    constexpr MachoArch kArch = kIs64Bit ? MachoArch::X86_64 : MachoArch::I386;
    if (kIs64Bit && !ek_platform_x64_apps_supported()) return {macho_not_found_message(kArch), 0};

    MachoSlice slice;
    if (const char* error = macho_select_slice(file, kArch, slice)) return {error, 0};
    return kIs64Bit ? macho_load_x86_64_image(slice) : macho_load_i386_image(slice);
}
