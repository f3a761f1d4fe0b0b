// The loader context, the firmware thunk that it names, and the platform layer's start.
#include "kernel/core/platform/internal.h"
#include "kernel/core/platform/text_screen.h"

namespace {

const EfiPlatformContext* gEfiPlatformContext = nullptr;
bool gEfiRuntimeStateReady = false;

bool is_understood(const EfiPlatformContext& context) {
    return context.magic == EfiPlatformContext::kMagic && context.version == EfiPlatformContext::kVersion &&
           context.size >= sizeof(EfiPlatformContext);
}

// The first sign that the kernel is running, for when nothing else follows.
void show_banner() {
    constexpr char kBanner[] = "EK3 ";
    constexpr uint8_t kWhiteOnBlack = 0x0F;
    constexpr uint32_t kVgaColumn = 4;
    if (platform_efi_active() && platform_efi_framebuffer() == nullptr) return;
    const uint32_t column = platform_efi_active() ? 0 : kVgaColumn;
    ek_platform_text_write_at(0, column, kBanner, sizeof kBanner - 1, kWhiteOnBlack);
}

}  // namespace

void ek_platform_set_loader_context(uint32_t address) {
    const auto* context = reinterpret_cast<const EfiPlatformContext*>(physical_memory(address));
    gEfiPlatformContext = address != 0 && is_understood(*context) ? context : nullptr;
    gEfiRuntimeStateReady = false;
    platform_describe_framebuffer();
    platform_reset_clock();
    platform_forget_fresh_numbers();
}

const EfiPlatformContext* platform_efi_context() {
    return gEfiPlatformContext;
}

bool platform_efi_active() {
    return gEfiPlatformContext != nullptr;
}

bool ek_platform_x64_apps_supported() {
    return platform_efi_active() && (gEfiPlatformContext->flags & EfiPlatformContext::kFlagX64Programs) != 0;
}

void ek_platform_startup() {
    if (!gEfiRuntimeStateReady) {
        // Without a context the block is built from a blank one, so that nobody reads stale memory.
        platform_publish_runtime_state(platform_efi_active() ? *gEfiPlatformContext : EfiPlatformContext{});
        gEfiRuntimeStateReady = true;
    }
    if (platform_efi_active()) platform_efi_init_fallback_font();
    ek_platform_enter_wxga_graphics_mode();
    platform_start_clock();
    show_banner();
}

FirmwareThunkCommand* platform_efi_firmware_thunk_command() {
    const EfiPlatformContext* context = gEfiPlatformContext;
    if (context == nullptr || context->thunk_entry == 0 || context->thunk_command == 0) return nullptr;
    return reinterpret_cast<FirmwareThunkCommand*>(physical_memory(context->thunk_command));
}

uint64_t platform_efi_firmware_thunk_call(FirmwareRequest command) {
    FirmwareThunkCommand* block = platform_efi_firmware_thunk_command();
    if (block == nullptr) return 0;
    block->command = command;
    block->status = 0;
    return machine_call_thunk(gEfiPlatformContext->thunk_entry, gEfiPlatformContext->thunk_command);
}

uint16_t ek_platform_poll_key_ax() {
    constexpr uint32_t kIdleMicroseconds = 1000;
    if (!platform_efi_active()) return 0;
    const auto key = static_cast<uint16_t>(platform_efi_firmware_thunk_call(FirmwareRequest::PollKey));
    if (key == 0 && (gEfiPlatformContext->has_input != 0 || gEfiPlatformContext->thunk_entry != 0)) {
        ek_platform_wait_microseconds(kIdleMicroseconds);
    }
    return key;
}
