// The platform layer: the only code that knows how the kernel was started.
//
// With a loader context from the EFI boot stage, keys, waits and drives go through the firmware and the
// serial port stays silent. Without one, only the VGA text screen and the serial port work.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel/core/platform/machine.h"

struct EfiPlatformContext;
struct RuntimeState;

// ---- Start-up ----

// Keeps the record at this physical address if it is a loader context that this kernel understands, and
// forgets whatever an earlier context set up.
extern "C" void ek_platform_set_loader_context(uint32_t address);
const EfiPlatformContext* platform_efi_context();  // null when none was accepted
bool platform_efi_active();
bool ek_platform_x64_apps_supported();

// Publishes the runtime state (once), describes the framebuffer and shows a sign of life.
void ek_platform_startup();
const RuntimeState* ek_platform_runtime_state();
extern const RuntimeState* gRuntimeState;  // null until the kernel has started

extern "C" [[noreturn]] void ek_platform_halt_forever();

// ---- Framebuffer ----

// All zero means that there is none. The pixels are at physical_memory(address).
struct PlatformFramebuffer {
    uint64_t address;
    uint32_t pitch;
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel;
    uint32_t red_size, red_position;
    uint32_t green_size, green_position;
    uint32_t blue_size, blue_position;
};

// The firmware's framebuffer whatever the display mode, or null. The text screen draws into it.
const PlatformFramebuffer* platform_efi_framebuffer();

// The framebuffer as graphics mode sees it: cleared by entering text mode.
const PlatformFramebuffer* ek_platform_framebuffer();
bool ek_platform_framebuffer_ready();
bool ek_platform_framebuffer_bpp_supported(uint32_t bits);
uint32_t ek_platform_framebuffer_bytes_per_pixel();
uint32_t ek_platform_enter_wxga_graphics_mode();  // non-zero on success
uint32_t ek_platform_enter_text_mode();           // non-zero on success

// ---- Time ----

constexpr uint32_t kMicrosecondsPerTick = 54945;

// Under EFI the clock advances only while the platform waits.
uint32_t ek_platform_ticks();
bool ek_platform_wait_microseconds(uint32_t microseconds);
void sleep_ms(uint32_t milliseconds);  // an uncalibrated busy loop
void graphics_wait_ms(uint32_t milliseconds);

// ---- Keyboard ----

// Scan code << 8 | ASCII, or 0 after a millisecond's wait when no key is there.
uint16_t ek_platform_poll_key_ax();

// ---- Drives ----

constexpr uint8_t kPlatformBootDrive = 0x80;
constexpr uint8_t kPlatformSecondDrive = 0x81;

bool ek_platform_query_drive_capacity(uint8_t drive, uint32_t* sectors);
bool ek_platform_read_drive_bytes(uint8_t drive, uint32_t first_sector, void* buffer, uint64_t count);
// Takes whole sectors only, and succeeds once they have been flushed.
bool ek_platform_write_drive_bytes(uint8_t drive, uint32_t first_sector, const void* data, uint64_t count);

// ---- Serial port ----

void ek_platform_serial_init();
void ek_platform_serial_putc(char c);
void ek_platform_serial_write(const char* text);
void ek_platform_serial_write_n(const char* bytes, size_t count);
bool ek_platform_serial_poll_char(char* out);

// Does nothing, and is called with every line that enters the console log. It is the place for a debugger
// to watch, as tools/console does: the serial port is not offered all of the lines.
extern "C" void platform_log_landmark(const char* text, size_t length);

// ---- Processor and memory ----

bool ek_platform_cpuid_available();
bool ek_platform_cpuid_query(uint32_t leaf, uint32_t subleaf, uint32_t registers[4]);

enum CpuCacheSlot { kCacheL1Data, kCacheL1Code, kCacheL1Unified, kCacheL2, kCacheL3, kCacheL4, kCacheSlots };

// Raises each slot to the size in bytes that the CPUID leaf reports; false if it lists no cache.
bool cpu_query_deterministic_cache_leaf(uint32_t leaf, uint32_t sizes[kCacheSlots]);

// A number for the identifier of a new disk or volume: unlike every other of this boot, and drawn from the
// time-stamp counter, so that another boot gives others. The script's random generator is no substitute: it
// starts alike in every boot, as its users expect.
uint32_t platform_fresh_number();

uint32_t ek_platform_heap_free_bytes();
uint64_t ek_platform_heap_free_bytes64();
uint32_t ek_platform_heap_total_bytes();
uint64_t ek_platform_heap_total_bytes64();
