// The platform layer's operations as a table, for code that is not linked against it.
#pragma once

#include <stdint.h>

struct PlatformApi {
    static constexpr uint32_t kMagic = 0x50334B45;  // "EK3P"
    static constexpr uint32_t kVersion = 1;

    // 64 bits wide in the 32-bit kernel too.
    struct alignas(8) Operation {
        const void* address;
    };

    uint32_t magic;
    uint32_t version;
    uint32_t size;
    uint32_t reserved;
    Operation operations[22];
};
static_assert(sizeof(PlatformApi) == 192);

const PlatformApi* ek_platform_api();
