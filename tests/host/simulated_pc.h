// A PC for the kernel to run on inside a Linux process.
//
// It stands in for the hardware and the boot stage, so the real platform layer runs on top of it: 4 GiB
// of physical memory, a framebuffer, two disks, a keyboard, and the serial and VGA ports. One exists at a
// time. Creating it hands its loader context to the kernel and starts the platform layer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/core/platform/loader_context.h"

namespace host {

struct PcOptions {
    bool efi = true;              // false: no loader context, so VGA text and a live serial port
    uint32_t screen_width = 640;  // 0: no framebuffer
    uint32_t screen_height = 480;
    std::span<uint8_t> boot_disk = {};  // the caller's bytes, read and written in place
    std::span<uint8_t> second_disk = {};
    uint32_t boot_volume_start = 0;
    uint32_t boot_volume_sectors = 0;
    std::function<void(EfiPlatformContext&)> edit_context = {};  // the last word before the kernel sees it
};

class SimulatedPc {
public:
    explicit SimulatedPc(PcOptions options = {});
    ~SimulatedPc();
    SimulatedPc(const SimulatedPc&) = delete;
    SimulatedPc& operator=(const SimulatedPc&) = delete;

    static SimulatedPc& current();

    // Queues one key for each character; '\n' is Enter.
    void type(std::string_view text);

    // 0xRRGGBB
    uint32_t pixel(uint32_t x, uint32_t y) const;

    uint64_t serve(const FirmwareThunkCommand& command);

    std::deque<uint16_t> keys;
    std::function<void()> on_no_key;  // may queue more keys
    std::function<void()> on_halt;    // must not return; without it a halt ends the process
    // Sees every firmware request first; false makes the request fail.
    std::function<bool(const FirmwareThunkCommand&)> on_request;
    // Sees every line that enters the console log.
    std::function<void(std::string_view)> on_log_line;

    std::deque<uint8_t> serial_input;
    std::string serial_output;
    std::vector<std::pair<uint16_t, uint8_t>> port_writes;  // all but the serial port's data

private:
    void write_context() const;
    bool transfer(const FirmwareThunkCommand& command) const;

    PcOptions options_;
};

// A disk-image file mapped into memory, so that changes reach the file.
class DiskFile {
public:
    explicit DiskFile(const char* path);
    ~DiskFile();
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    std::span<uint8_t> bytes() const { return bytes_; }  // empty if it cannot be opened or is in use

private:
    std::span<uint8_t> bytes_;
};

}  // namespace host
