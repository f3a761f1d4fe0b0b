// The whole kernel, started on a simulated PC with a small empty boot volume.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/platform/platform.h"
#include "kernel/core/startup.h"
#include "kernel/script/script.h"
#include "kernel/storage/device_actions.h"
#include "kernel/storage/mount.h"
#include "tests/host/simulated_pc.h"

class StartedKernel {
public:
    explicit StartedKernel(uint32_t screen_width = 640)
        : pc({.screen_width = screen_width,
              .boot_disk = disk,
              .boot_volume_start = kVolume.start_lba,
              .boot_volume_sectors = kVolume.sector_count}) {
        if (!prepare_disk()) std::abort();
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

    static constexpr DriveExtent kVolume = {kPlatformBootDrive, 64, 1000};

    std::vector<uint8_t> disk =
        std::vector<uint8_t>((kVolume.start_lba + kVolume.sector_count) * kSectorBytes);
    host::SimulatedPc pc;

private:
    // With a partition table, so that the volume is a device.
    static bool prepare_disk() {
        constexpr uint32_t kWholeDiskId = 1;
        FilesystemState volume;
        return storage_scan_devices() && storage_create_table(kWholeDiskId, StorageTableKind::Mbr) &&
               storage_create_partition(kWholeDiskId, kVolume.start_lba, kVolume.sector_count) &&
               volume_format(volume, kVolume, FilesystemKind::Ekfs64) &&
               volume_flush(volume) == WriteOutcome::Done;
    }
};
