// The steps of the boot stage. Each fills in its share of the loader context, or fails with a message.
#pragma once

#include "kernel/core/platform/loader_context.h"

namespace boot {

constexpr bool kIs64Bit = sizeof(void*) == 8;

// kernel_file.cpp
ProbeBinaryHeader& load_kernel();

// screen.cpp
void describe_screen(EfiPlatformContext& context);

// keyboard.cpp
uint16_t poll_key();

// disks.cpp
void open_disks(EfiPlatformContext& context);
bool transfer_sectors(const FirmwareThunkCommand& request);
bool flush_disks();

// thunk.cpp
void install_thunk(EfiPlatformContext& context);

// memory.cpp
void claim_fixed_memory();
void claim_heap(EfiPlatformContext& context);

}  // namespace boot
