// What CPUID tells about the processor, for the `hardware` builtin.
#pragma once

#include "kernel/core/platform/platform.h"

struct ProcessorName {
    char text[96];
};

// The brand, or else the vendor, or else a placeholder.
ProcessorName cpu_name();

// Fills sizes in bytes, which start as 0. False when the processor describes no cache.
bool cpu_cache_sizes(uint32_t sizes[kCacheSlots]);
