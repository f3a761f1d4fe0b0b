// The program API table, and those of its operations that belong to no other part of the kernel.
#include "kernel/core/api_host.h"

#include "kernel/core/display/canvas.h"
#include "kernel/core/display/line_editor.h"
#include "kernel/core/display/program_console.h"
#include "kernel/core/display/theme.h"
#include "kernel/core/platform/machine.h"
#include "kernel/media/entry_points.h"
#include "kernel/script/script.h"
#include "kernel/storage/filesystem.h"
#include "kernel/storage/space.h"
#include "runtime/base/memory.h"

namespace {

// A bool result defines only the low byte of its register, and a program may read all of it.
template <auto function>
struct Widened;

template <typename... Arguments, bool (*function)(Arguments...)>
struct Widened<function> {
    static uint32_t call(Arguments... arguments) { return function(arguments...); }
};

}  // namespace

uint32_t ek_kernel_program_stat_file(const char* path, EkapStatInfo* out) {
    if (path == nullptr || out == nullptr) return 0;
    const size_t index = fs_find_file(path);
    if (index == kNoFile) return 0;

    const uint8_t* data = nullptr;
    uint64_t size = 0;
    const bool loaded = fs_read_file(path, &data, &size);
    const FileEntry& file = gFilesystem.files[index];
    if ((file.flags & EkapStatInfo::kDirectory) != 0) return 0;

    // A size without an address tells the program that the file is there, so that it does not take it for
    // a missing one and write over it.
    const uint64_t address = reinterpret_cast<uintptr_t>(data);
    const bool reachable = loaded && address + size <= UINT32_MAX;
    *out = {reachable ? static_cast<uint32_t>(address) : 0, file.size, file.flags};
    return reachable;
}

uint32_t ek_kernel_program_write_file(const char* path, const void* data, uint32_t size) {
    return fs_write_file(path, data, size);
}

uint32_t ek_kernel_program_delete_file(const char* path) {
    return fs_delete_file(path);
}

void publish_program_api() {
    const auto address = [](auto* function) { return ek_program_api_address(function); };
    *reinterpret_cast<ProgramApiTable*>(physical_memory(kProgramApiAddress)) = {
        .magic = ProgramApiTable::kMagic,
        .version = ProgramApiTable::kVersion,
        .size = sizeof(ProgramApiTable),

        .expand_disk = address(ek_kernel_expand_disk),
        .set_theme = address(ek_kernel_set_theme),
        .enter_graphics_mode = address(ek_kernel_enter_graphics_mode),
        .enter_text_mode = address(ek_kernel_enter_text_mode),
        .set_night_mode = address(ek_kernel_set_night_mode),

        .program_clear = address(ek_kernel_program_clear),
        .program_putc = address(ek_kernel_program_putc),
        .program_write = address(ek_kernel_program_write),
        .poll_key = address(ek_kernel_program_poll_key_ax),
        .program_end = address(ek_kernel_program_end),

        .stat_file = address(ek_kernel_program_stat_file),
        .write_file = address(ek_kernel_program_write_file),
        .delete_file = address(ek_kernel_program_delete_file),
        .log_line = address(ek_kernel_host_log),
        .read_line = address(ek_kernel_host_readline),
        .assign_script_function = address(Widened<ek_kernel_assign_eskarnscript_function>::call),

        .allocate = address(ek::malloc),
        .release = address(ek::free),
        .resize = address(ek::realloc),

        .png_decode_file = address(ek_kernel_program_png_decode_file),
        .png_decode_memory = address(ek_media_png_decode_memory),
        .wav_decode_file = address(ek_kernel_program_wav_decode_file),
        .wav_decode_memory = address(ek_media_wav_decode_memory),
        .ttf_load_file = address(ek_kernel_program_ttf_load_file),
        .ttf_load_memory = address(ek_media_ttf_load_memory),
        .ttf_resize = address(ek_media_ttf_resize),
        .ttf_render = address(ek_media_ttf_render),
        .ttf_free = address(ek_media_ttf_free),
    };
}
