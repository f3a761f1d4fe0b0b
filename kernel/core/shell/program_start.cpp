// Starting a program by typing its file name.
#include "kernel/core/display/console_log.h"
#include "kernel/core/loader/loader.h"
#include "kernel/core/platform/machine.h"
#include "kernel/core/shell/shell.h"
#include "kernel/script/script.h"
#include "kernel/storage/mount.h"

namespace {

bool could_be_file_name(ek::string_view line) {
    return line.size() <= kMaxPathLength && line.find_first_of(" \t\n\v\f\r\"'(,") == ek::string_view::npos;
}

// The boot volume is asked only for a name that the mounted volume lacks, so that the system's programs
// stay at hand wherever the user works. A file from there is kept in `fallback`.
MachoSlice find_file(const char* name, ByteBuffer& fallback) {
    if (gFilesystem.mounted && fs_find_file(name) != kNoFile) {
        const uint8_t* data;
        uint64_t size;
        return fs_read_file(name, &data, &size) ? MachoSlice{data, static_cast<size_t>(size)} : MachoSlice{};
    }
    if (!storage_read_boot_fallback_file(name, fallback)) return {};
    return {fallback.data(), fallback.size()};
}

}  // namespace

bool shell_try_program(ek::string_view line) {
    if (!could_be_file_name(line)) return false;
    PathBuffer name = {};
    memcpy(name, line.data(), line.size());

    ByteBuffer fallback;
    const MachoSlice file = find_file(name, fallback);
    if (!macho_data_has_known_magic(file.data, file.size)) return false;

    console_logf("RUN %s", command_basename(name));
    const LoadedProgram program = macho_load_program(file);
    if (program.error != nullptr) {
        console_logf("ERROR: %s", program.error);
    } else {
        console_logf("RET %08X", machine_run_program(program.entry));
    }
    return true;
}
