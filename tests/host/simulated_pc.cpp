// The simulated PC, and the kernel's hardware seam on top of it.
#include "tests/host/simulated_pc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/core/platform/bios_keys.h"
#include "kernel/core/platform/platform.h"

namespace host {
namespace {

// The slack lets a 32-bit length start at any 32-bit address.
constexpr size_t kAddressSpaceBytes = size_t{8} << 30;

// The addresses from here to the framebuffer's lie above the 512 MiB of RAM that the context
// reports, so memory the kernel is told it may use cannot overlap them.
constexpr uint32_t kContextAddress = 0xE0000000;
constexpr uint32_t kThunkAddress = 0xE0001000;
constexpr uint32_t kCommandAddress = 0xE0002000;
constexpr uint32_t kBounceAddress = 0xE0100000;
constexpr uint32_t kBounceBytes = 1 << 20;
constexpr uint32_t kFramebufferAddress = 0xC0000000;
constexpr uint32_t kRamBytes = 512 << 20;

constexpr uint16_t kSerialData = 0x3F8;
constexpr uint16_t kSerialLineStatus = 0x3FD;

// The machine that the hardware functions below act on. A new one replaces it, and the earlier one
// does not come back.
SimulatedPc* gCurrent = nullptr;

// Pages appear, zeroed, when they are first touched.
uint8_t* address_space() {
    // The mapping is executable because machine_call jumps into it.
    static void* const base = mmap(nullptr, kAddressSpaceBytes, PROT_READ | PROT_WRITE | PROT_EXEC,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) std::abort();
    return static_cast<uint8_t*>(base);
}

uint32_t sectors_of(std::span<uint8_t> disk) {
    return static_cast<uint32_t>(disk.size() / kFirmwareSectorBytes);
}

}  // namespace

SimulatedPc::SimulatedPc(PcOptions options) : options_(std::move(options)) {
    // Set before the platform calls, since the serial setup writes to ports and current() aborts
    // when there is no machine.
    gCurrent = this;
    // Drops the pages of any earlier machine, so this one starts with zeroed memory. The context
    // must therefore be written afterwards.
    madvise(address_space(), kAddressSpaceBytes, MADV_DONTNEED);
    write_context();
    ek_platform_set_loader_context(options_.efi ? kContextAddress : 0);
    ek_platform_startup();
    gRuntimeState = ek_platform_runtime_state();
    ek_platform_serial_init();
    serial_output.clear();  // the divisor goes through the data port
}

SimulatedPc::~SimulatedPc() {
    // If a newer machine has taken over, the loader context is now that machine's and must stay.
    if (gCurrent != this) return;
    ek_platform_set_loader_context(0);
    gCurrent = nullptr;
}

SimulatedPc& SimulatedPc::current() {
    if (gCurrent == nullptr) {
        std::fputs("the kernel used the hardware while no SimulatedPc exists\n", stderr);
        std::abort();
    }
    return *gCurrent;
}

void SimulatedPc::write_context() const {
    EfiPlatformContext context = {};
    context.magic = EfiPlatformContext::kMagic;
    context.version = EfiPlatformContext::kVersion;
    context.size = sizeof context;
    context.flags = EfiPlatformContext::kFlagX64Programs;
    context.has_input = 1;
    context.thunk_entry = kThunkAddress;
    context.thunk_command = kCommandAddress;
    context.bounce_address = kBounceAddress;
    context.bounce_size = kBounceBytes;

    context.detected_memory = kRamBytes;
    context.single_range_base = kApplicationMemoryEnd;
    // Subtracting the start makes the range end exactly at the top of RAM.
    context.single_range_size = kRamBytes - kApplicationMemoryEnd;

    // Both disks share one run of sector numbers, with the second disk first. If it has 100
    // sectors, the boot disk begins at sector 100, and transfer takes those 100 off again.
    context.second_disk_sectors = context.boot_disk_first_sector = sectors_of(options_.second_disk);
    context.boot_disk_sectors = sectors_of(options_.boot_disk);
    context.boot_volume_start = options_.boot_volume_start;
    context.boot_volume_sectors = options_.boot_volume_sectors;

    context.framebuffer_low = kFramebufferAddress;
    context.framebuffer_width = options_.screen_width;
    context.framebuffer_height = options_.screen_height;
    context.framebuffer_pitch = options_.screen_width * sizeof(uint32_t);
    context.framebuffer_size = context.framebuffer_pitch * options_.screen_height;
    // A pixel is 0x00RRGGBB in 32 bits. The shift for blue stays 0 from the initialization.
    context.red_mask = 0xFF0000;
    context.green_mask = 0x00FF00;
    context.blue_mask = 0x0000FF;
    context.red_shift = 16;
    context.green_shift = 8;

    // Runs last, so a test can override any field before the kernel's copy is made.
    if (options_.edit_context) options_.edit_context(context);
    std::memcpy(physical_memory(kContextAddress), &context, sizeof context);
}

void SimulatedPc::type(std::string_view text) {
    for (char c : text) keys.push_back(bios_key_for_character(static_cast<uint8_t>(c)));
}

// Rows follow each other without padding, so on a screen 1280 wide the pixel at x 10, y 2 is at
// index 2570. The caller must keep x and y on the screen.
uint32_t SimulatedPc::pixel(uint32_t x, uint32_t y) const {
    return reinterpret_cast<const uint32_t*>(
        physical_memory(kFramebufferAddress))[y * options_.screen_width + x];
}

uint64_t SimulatedPc::serve(const FirmwareThunkCommand& command) {
    // The hook sees each request first, and when it returns false the kernel gets 0 as the answer.
    if (on_request && !on_request(command)) return 0;
    switch (command.command) {
        case FirmwareRequest::PollKey: {
            // The callback may queue keys, so the queue is tested again after it. A result of 0
            // means that no key is waiting.
            if (keys.empty() && on_no_key) on_no_key();
            if (keys.empty()) return 0;
            const uint16_t key = keys.front();
            keys.pop_front();
            return key;
        }
        case FirmwareRequest::ReadSectors:
        case FirmwareRequest::WriteSectors: return transfer(command);
        // There is nothing to wait for or flush, as transfers are finished when they return, so
        // both succeed at once.
        case FirmwareRequest::Wait:
        case FirmwareRequest::Flush: return 1;
    }
    return 0;
}

bool SimulatedPc::transfer(const FirmwareThunkCommand& command) const {
    // The first sector alone picks the disk. A request that starts on the second disk and runs
    // past its end fails below instead of going on into the boot disk.
    const bool on_second = command.sector < sectors_of(options_.second_disk);
    const std::span<uint8_t> disk = on_second ? options_.second_disk : options_.boot_disk;
    const uint64_t sector = command.sector - (on_second ? 0 : sectors_of(options_.second_disk));
    const uint64_t offset = sector * kFirmwareSectorBytes;
    if (offset + command.byte_count > disk.size()) return false;

    if (command.command == FirmwareRequest::ReadSectors) {
        std::memcpy(physical_memory(command.buffer), &disk[offset], command.byte_count);
    } else {
        std::memcpy(&disk[offset], physical_memory(command.buffer), command.byte_count);
    }
    return true;
}

// A failure at any step leaves the bytes empty, which is how a caller learns of it. An empty file
// ends the same way, since a mapping of length 0 is refused.
DiskFile::DiskFile(const char* path) {
    const int file = open(path, O_RDWR);
    if (file < 0) return;
    const auto size = static_cast<size_t>(lseek(file, 0, SEEK_END));
    // QEMU takes the same kind of lock, so a running machine's disk is refused. It lasts with the mapping.
    struct flock whole_file = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
    const bool ours = fcntl(file, F_OFD_SETLK, &whole_file) == 0;
    // Shared, so that sectors the kernel writes reach the image file.
    void* mapped = ours ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0) : MAP_FAILED;
    // The lock belongs to the open file description, which the mapping keeps alive after this
    // close. An ordinary F_SETLK lock would be dropped here.
    close(file);
    if (mapped != MAP_FAILED) bytes_ = {static_cast<uint8_t*>(mapped), size};
}

DiskFile::~DiskFile() {
    if (!bytes_.empty()) munmap(bytes_.data(), bytes_.size());
}

}  // namespace host

using host::SimulatedPc;

uint8_t* physical_memory(uint64_t address) {
    return host::address_space() + address;
}

uint8_t port_read(uint16_t port) {
    constexpr uint8_t kReadyToSend = 1 << 5;
    std::deque<uint8_t>& input = SimulatedPc::current().serial_input;
    // Bit 5 is always set, so a sender never has to wait. Bit 0 says that input is there, which
    // makes the result 0x20 or 0x21.
    if (port == host::kSerialLineStatus) return kReadyToSend | !input.empty();
    if (port != host::kSerialData || input.empty()) return 0;
    const uint8_t byte = input.front();
    input.pop_front();
    return byte;
}

void port_write(uint16_t port, uint8_t value) {
    if (port == host::kSerialData) {
        SimulatedPc::current().serial_output += static_cast<char>(value);
    } else {
        SimulatedPc::current().port_writes.emplace_back(port, value);
    }
}

// Physical memory is not mapped one to one here, so only code that can run anywhere works.
__attribute__((no_sanitize("function"))) uint32_t machine_call(uint32_t address) {
    return reinterpret_cast<uint32_t (*)()>(physical_memory(address))();
}

uint32_t machine_run_program(uint32_t) {
    std::fputs("programs are linked for fixed addresses, and run only on the machine\n", stderr);
    return 0;
}

// No code runs at the thunk's address. The command block is read in place from simulated memory,
// and serve gives the answer.
uint64_t machine_call_thunk(uint32_t, uint32_t command_block) {
    return SimulatedPc::current().serve(
        *reinterpret_cast<FirmwareThunkCommand*>(physical_memory(command_block)));
}

// The host's own counter of nanoseconds moves on as the processor's does.
uint64_t machine_timestamp() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr uint64_t kNanosecondsPerSecond = 1000000000;
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void machine_halt() {
    // A callback that returns does not resume the kernel, as the process exits just below.
    if (SimulatedPc::current().on_halt) SimulatedPc::current().on_halt();
    std::fputs("the machine has halted\n", stderr);
    std::exit(EXIT_FAILURE);
}

// The linker sends the kernel's calls of two functions here, much as tools/console redirects them on the
// machine. Left alone, a halt under EFI would wait forever.
extern "C" void __wrap_ek_platform_halt_forever() {
    machine_halt();
}

extern "C" void __wrap_platform_log_landmark(const char* text, size_t length) {
    // Tests gCurrent itself instead of calling current(), so a line logged while no machine exists
    // is dropped and does not abort.
    if (host::gCurrent != nullptr && host::gCurrent->on_log_line) host::gCurrent->on_log_line({text, length});
}
