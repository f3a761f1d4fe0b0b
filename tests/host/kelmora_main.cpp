// The kernel as a Linux process, over a disk-image file: standard input is the keyboard and standard output
// the console log.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "kernel/core/display/line_editor.h"
#include "kernel/core/startup.h"
#include "tests/host/boot_volume.h"

namespace {

// Boots the kernel inside this process and serves it through callbacks. Log lines are written as
// they come, and a poll that finds no key reads one more line of input. The callbacks also end the
// process: with success when the input runs out, with failure when the machine halts.
[[noreturn]] void switch_off(int status) {
    // _Exit flushes no streams, so buffered log lines would be lost without this.
    std::fflush(stdout);
    std::_Exit(status);
}

void type_next_line(host::SimulatedPc& pc) {
    if (gPromptOverride == nullptr) return;  // a script is only looking for keys
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) switch_off(EXIT_SUCCESS);
    if (line.ends_with('\r')) line.pop_back();
    pc.type(line + '\n');
}

void print_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kelmora IMAGE\n", stderr);
        return 2;
    }
    const host::DiskFile disk(argv[1]);
    if (disk.bytes().empty()) {
        std::perror(argv[1]);
        return EXIT_FAILURE;
    }

    // The probe's own machine is gone once this returns, which leaves the address space free for
    // the lasting one.
    const DriveExtent volume = host::find_boot_volume(disk.bytes());
    host::SimulatedPc pc({.screen_width = 1280,
                          .screen_height = 800,
                          .boot_disk = disk.bytes(),
                          .boot_volume_start = volume.start_lba,
                          .boot_volume_sectors = volume.sector_count});
    pc.on_log_line = print_line;
    pc.on_no_key = [&] { type_next_line(pc); };
    pc.on_halt = [] { switch_off(EXIT_FAILURE); };
    ek_eskarnboot_main();
}
