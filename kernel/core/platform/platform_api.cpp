// The table of platform operations. Their order is fixed.
#include "kernel/core/platform/platform_api.h"

#include "kernel/core/platform/platform.h"
#include "kernel/core/platform/text_screen.h"

namespace {

// Gathers the addresses of platform functions in one constant record, which ek_platform_api hands
// out. An entry holds neither name nor signature, so a caller picks an operation by its position
// and must cast the address back to the function's exact type. Inserting, removing or swapping
// entries therefore changes what existing callers reach, and so does a new signature for a listed
// function, without any compile error here. ek_platform_runtime_state is operation 0 and
// ek_platform_halt_forever is operation 21.
const PlatformApi gPlatformApi = {
    .magic = PlatformApi::kMagic,
    .version = PlatformApi::kVersion,
    .size = sizeof(PlatformApi),
    .reserved = 0,
    .operations =
        {
            {reinterpret_cast<const void*>(ek_platform_runtime_state)},
            {reinterpret_cast<const void*>(ek_platform_ticks)},
            {reinterpret_cast<const void*>(ek_platform_poll_key_ax)},
            {reinterpret_cast<const void*>(ek_platform_enter_text_mode)},
            {reinterpret_cast<const void*>(ek_platform_text_load_font_plane)},
            {reinterpret_cast<const void*>(ek_platform_enter_wxga_graphics_mode)},
            {reinterpret_cast<const void*>(ek_platform_framebuffer)},
            {reinterpret_cast<const void*>(ek_platform_get_rom_font_8x16)},
            {reinterpret_cast<const void*>(ek_platform_query_drive_capacity)},
            {reinterpret_cast<const void*>(ek_platform_read_drive_bytes)},
            {reinterpret_cast<const void*>(ek_platform_write_drive_bytes)},
            {reinterpret_cast<const void*>(ek_platform_wait_microseconds)},
            {reinterpret_cast<const void*>(ek_platform_serial_init)},
            {reinterpret_cast<const void*>(ek_platform_serial_putc)},
            {reinterpret_cast<const void*>(ek_platform_serial_write)},
            {reinterpret_cast<const void*>(ek_platform_serial_write_n)},
            {reinterpret_cast<const void*>(ek_platform_serial_poll_char)},
            {reinterpret_cast<const void*>(ek_platform_cpuid_available)},
            {reinterpret_cast<const void*>(ek_platform_cpuid_query)},
            {reinterpret_cast<const void*>(ek_platform_heap_free_bytes)},
            {reinterpret_cast<const void*>(ek_platform_heap_total_bytes)},
            {reinterpret_cast<const void*>(ek_platform_halt_forever)},
        },
};

}  // namespace

// The table has static storage, so callers may keep the pointer for as long as the kernel stays in
// memory.
const PlatformApi* ek_platform_api() {
    return &gPlatformApi;
}
