// The EFI boot stage: loads the kernel, describes the machine to it and hands over.
//
// Boot services are never exited. The kernel has no drivers of its own, and keeps coming back through the
// thunk for keys, sectors and waits.
#include "boot/firmware.h"
#include "boot/stage.h"

namespace boot {
namespace {

constexpr size_t kKernelStackBytes = 8 << 20;

// A firmware may have started drivers only for the disk that it booted from.
void connect_all_devices() {
    for (efi::Handle handle : Handles(nullptr)) services().connect_controller(handle, nullptr, nullptr, true);
}

EfiPlatformContext& new_context() {
    auto& context = *at<EfiPlatformContext>(claim_low_memory(sizeof(EfiPlatformContext)));
    context = {};
    context.magic = EfiPlatformContext::kMagic;
    context.version = EfiPlatformContext::kVersion;
    context.size = sizeof context;
    context.flags = kIs64Bit ? EfiPlatformContext::kFlagX64Programs : 0;
    context.has_input = system_table().input != nullptr;
    return context;
}

#ifdef __x86_64__

[[noreturn]] void enter_kernel(uintptr_t entry, uintptr_t stack_top) {
    asm volatile("cli; mov %1, %%rsp; jmp *%0" : : "r"(entry), "r"(stack_top) : "memory");
    __builtin_unreachable();
}

#else

// The kernel computes with SSE2, which only 64-bit firmware is bound to have switched on.
void enable_sse() {
    constexpr uintptr_t kMonitorCoprocessor = 1 << 1, kEmulateCoprocessor = 1 << 2, kTaskSwitched = 1 << 3;
    constexpr uintptr_t kSseState = 1 << 9, kSseExceptions = 1 << 10;
    uintptr_t cr0, cr4;
    asm volatile("mov %%cr0, %0; mov %%cr4, %1" : "=r"(cr0), "=r"(cr4));
    cr0 = (cr0 & ~(kEmulateCoprocessor | kTaskSwitched)) | kMonitorCoprocessor;
    cr4 |= kSseState | kSseExceptions;
    asm volatile("mov %0, %%cr0; mov %1, %%cr4; fninit" : : "r"(cr0), "r"(cr4));
}

[[noreturn]] void enter_kernel(uintptr_t entry, uintptr_t stack_top) {
    enable_sse();
    // The entry code pushes one argument, after which the stack must be aligned to 16 bytes.
    asm volatile("cli; lea -12(%1), %%esp; jmp *%0" : : "r"(entry), "r"(stack_top) : "memory");
    __builtin_unreachable();
}

#endif

}  // namespace

extern "C" efi::Status efi_main(efi::Handle image, efi::SystemTable* system) {
    attach_firmware(image, system);
    services().set_watchdog_timer(0, 0, 0, nullptr);  // it would reset the machine after five minutes

    claim_fixed_memory();
    ProbeBinaryHeader& kernel = load_kernel();

    connect_all_devices();
    EfiPlatformContext& context = new_context();
    open_disks(context);
    describe_screen(context);
    install_thunk(context);
    const uint32_t stack = claim_low_memory(kKernelStackBytes);
    claim_heap(context);  // last, for it takes all that is left

    kernel.loader_context = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&context));
    enter_kernel(kernel.entry, stack + kKernelStackBytes);
}

}  // namespace boot
