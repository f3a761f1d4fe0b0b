// Waiting, and the tick counter that imitates the PC's 18.2 Hz timer.
//
// The kernel takes no interrupts, so under EFI it counts the time that it asks the firmware to wait.
#include "kernel/core/platform/internal.h"
#include "runtime/ek/utility.h"

namespace {

constexpr uint32_t kFirstTick = 18;
constexpr uint32_t kBiosTickAddress = 0x46C;
constexpr uint32_t kMillisecondsPerSecond = 1000;
constexpr uint32_t kMicrosecondsPerMillisecond = 1000;

uint32_t gEfiTickCounter = 0;
uint32_t gEfiTickRemainderUsec = 0;

}  // namespace

void platform_reset_clock() {
    gEfiTickCounter = 0;
    gEfiTickRemainderUsec = 0;
}

void platform_start_clock() {
    if (gEfiTickCounter == 0) gEfiTickCounter = kFirstTick;
}

uint32_t ek_platform_ticks() {
    if (platform_efi_active()) return gEfiTickCounter;
    return *reinterpret_cast<volatile uint32_t*>(physical_memory(kBiosTickAddress));
}

bool ek_platform_wait_microseconds(uint32_t microseconds) {
    if (!platform_efi_active()) return false;
    gEfiTickRemainderUsec += microseconds;
    gEfiTickCounter += gEfiTickRemainderUsec / kMicrosecondsPerTick;
    gEfiTickRemainderUsec %= kMicrosecondsPerTick;

    FirmwareThunkCommand* block = platform_efi_firmware_thunk_command();
    if (block == nullptr) return false;
    block->microseconds = microseconds;
    return platform_efi_firmware_did(FirmwareRequest::Wait);
}

void sleep_ms(uint32_t milliseconds) {
    constexpr uint32_t kPassesPerMillisecond = 6000;
    for (; milliseconds > 0; --milliseconds) {
#pragma nounroll
        for (uint32_t pass = 0; pass < kPassesPerMillisecond; ++pass) asm volatile("");
    }
}

void graphics_wait_ms(uint32_t milliseconds) {
    while (milliseconds > 0) {
        const uint32_t chunk = ek::min(milliseconds, kMillisecondsPerSecond);
        if (!ek_platform_wait_microseconds(chunk * kMicrosecondsPerMillisecond))
            return sleep_ms(milliseconds);
        milliseconds -= chunk;
    }
}

void ek_platform_halt_forever() {
    // The firmware is kept running, so that it still answers the power button and Ctrl-Alt-Del.
    while (platform_efi_active()) {
        ek_platform_wait_microseconds(kMillisecondsPerSecond * kMicrosecondsPerMillisecond);
    }
    machine_halt();
}
