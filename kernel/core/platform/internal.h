// What the files of the platform layer share among themselves.
#pragma once

#include "kernel/core/platform/loader_context.h"
#include "kernel/core/platform/platform.h"

// The thunk's command block, or null when there is no thunk.
FirmwareThunkCommand* platform_efi_firmware_thunk_command();

// Sends the command block with whatever arguments it holds; 0 when there is no thunk.
uint64_t platform_efi_firmware_thunk_call(FirmwareRequest command);

// For the requests whose answer is only success or failure.
inline bool platform_efi_firmware_did(FirmwareRequest command) {
    return static_cast<uint32_t>(platform_efi_firmware_thunk_call(command)) != 0;
}

void platform_publish_runtime_state(const EfiPlatformContext& context);

// Each follows a change of the loader context.
void platform_describe_framebuffer();
void platform_reset_clock();
void platform_forget_fresh_numbers();

void platform_start_clock();
