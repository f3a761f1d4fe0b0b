// The whole kernel, started on a simulated PC with a small empty boot volume.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/startup.h"
#include "kernel/script/script.h"
#include "kernel/storage/mount.h"
#include "tests/host/simulated_pc.h"

class StartedKernel {
public:
    explicit StartedKernel(uint32_t screen_width = 640) : pc({.screen_width = screen_width, .boot_disk = disk}) {
        FilesystemState volume;
        const DriveExtent extent = {kBootDrive, kLegacyVolumeLba, kVolumeSectors};
        if (!volume_format(volume, extent, FilesystemKind::Ekfs64) || volume_flush(volume) != WriteOutcome::Done) std::abort();
        start_kernel();
    }
    ~StartedKernel() { fs_release_files(); }

    // Runs a line as the prompt would, and gives the first line that it logs.
    std::string answer(const std::string& line) {
        std::vector<std::string> log;
        pc.on_log_line = [&](std::string_view text) { log.emplace_back(text); };
        es_run_immediate_statement(line.c_str());
        pc.on_log_line = nullptr;
        return log.empty() ? "" : log.front();
    }

    static constexpr uint8_t kBootDrive = 0x80;
    static constexpr uint32_t kVolumeSectors = 1000;

    std::vector<uint8_t> disk = std::vector<uint8_t>((kLegacyVolumeLba + kVolumeSectors) * 512);
    host::SimulatedPc pc;
};
