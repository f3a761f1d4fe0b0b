// The firmware thunk: the one door from the kernel back into the firmware.
//
// The kernel runs with interrupts off and the firmware needs them on, so they are on exactly while a
// request is being served. The firmware runs on the kernel's stack.
#include "boot/firmware.h"
#include "boot/stage.h"

#ifdef __x86_64__
#define KERNEL_CALLING_CONVENTION __attribute__((sysv_abi))
#else
#define KERNEL_CALLING_CONVENTION  // the two conventions agree
#endif

namespace boot {
namespace {

constexpr uint32_t kBounceBufferBytes = 1 << 20;

uint64_t serve(const FirmwareThunkCommand& request) {
    switch (request.command) {
        case FirmwareRequest::PollKey: return poll_key();
        case FirmwareRequest::ReadSectors:
        case FirmwareRequest::WriteSectors: return transfer_sectors(request);
        case FirmwareRequest::Wait: return services().stall(request.microseconds) == efi::kSuccess;
        case FirmwareRequest::Flush: return flush_disks();
    }
    return 0;
}

KERNEL_CALLING_CONVENTION uint64_t thunk(const FirmwareThunkCommand* request) {
    asm volatile("sti" : : : "memory");
    const uint64_t result = serve(*request);
    asm volatile("cli" : : : "memory");
    return result;
}

// The context holds 32-bit addresses, but the firmware may have loaded this stage anywhere.
struct __attribute__((packed)) FarJump {
    uint8_t move_to_accumulator[2] = {kIs64Bit ? 0x48 : 0x90, 0xB8};
    decltype(&thunk) target = thunk;
    uint8_t jump_to_accumulator[2] = {0xFF, 0xE0};
};

}  // namespace

void install_thunk(EfiPlatformContext& context) {
    context.thunk_entry = claim_low_memory(sizeof(FarJump));
    *at<FarJump>(context.thunk_entry) = FarJump{};
    context.thunk_command = claim_low_memory(sizeof(FirmwareThunkCommand));
    context.bounce_address = claim_low_memory(kBounceBufferBytes);
    context.bounce_size = kBounceBufferBytes;
}

}  // namespace boot
