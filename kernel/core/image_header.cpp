// The first bytes of the kernel image: its header, its entry code, and landmarks for a debugger.
#include "kernel/core/display/line_editor.h"
#include "kernel/core/platform/platform.h"

#ifdef __x86_64__
#define PASS_LOADER_CONTEXT "movl .Lloader_context(%rip), %edi"
#else
#define PASS_LOADER_CONTEXT "pushl .Lloader_context"
#endif

// A ProbeBinaryHeader, and what its size field covers. The routine and the 88 bytes at the end are the
// request block of a BIOS boot stage, which this system does not have: the routine always fails.
asm(R"(
    .pushsection .image_header, "ax", @progbits
    .globl lua_probe_binary_header, lua_probe_binary_entry, ek_probe_set_wxga_mode
lua_probe_binary_header:
    .ascii "EKLP"
    .long 1
    .long lua_probe_binary_entry
    .long .Lheader_end - lua_probe_binary_header
.Lloader_context:
    .long 0

lua_probe_binary_entry:
    cld
    )" PASS_LOADER_CONTEXT R"(
    call ek_platform_set_loader_context
    call ek_eskarnboot_main
1:  cli
    hlt
    jmp 1b

    .org 41
ek_probe_set_wxga_mode:
    xorl %eax, %eax
    ret

ek_probe_query_drive_request:      .long 0
ek_probe_query_drive_sector_count: .long 0
ek_probe_bundle_request_drive:     .long 0
ek_probe_bundle_request_start_lba: .long 0
ek_probe_bundle_request_offset:    .long 0
ek_probe_bundle_request_size:      .long 0
ek_probe_write_request_drive:      .long 0
ek_probe_write_request_start_lba:  .long 0
ek_probe_write_request_sector_count: .long 0
ek_probe_rom_font_segment:         .short 0
ek_probe_rom_font_offset:          .short 0
ek_probe_rom_font_height:          .short 0
                                   .byte 0x66, 0x90
ek_probe_wxga_framebuffer_physical: .long 0
ek_probe_wxga_framebuffer_pitch:   .long 0
ek_probe_wxga_framebuffer_width:   .long 0
ek_probe_wxga_framebuffer_height:  .long 0
ek_probe_wxga_framebuffer_bpp:     .long 0
ek_probe_wxga_red_mask:            .long 0
ek_probe_wxga_red_shift:           .long 0
ek_probe_wxga_green_mask:          .long 0
ek_probe_wxga_green_shift:         .long 0
ek_probe_wxga_blue_mask:           .long 0
ek_probe_wxga_blue_shift:          .long 0
    .org 132
.Lheader_end:
    .popsection
)");

// The image has no symbol table, and the one in the build may belong to a newer kernel than the one on a
// disk. tools/console finds these four words at offset 256; the kernel itself never reads them.
struct DebuggerLandmarks {
    char magic[sizeof(void*)];
    decltype(&platform_log_landmark) log_line;
    decltype(&ek_platform_halt_forever) halt;
    const char** prompt;
};

[[gnu::used, gnu::section(".image_landmarks")]] constexpr DebuggerLandmarks kDebuggerLandmarks = {
    {'E', 'K', 'L', 'M'}, platform_log_landmark, ek_platform_halt_forever, &gPromptOverride};
