// The framebuffer records. The firmware's video mode never changes: text mode and graphics mode are two
// ways of drawing into the same pixels.
#include "kernel/core/platform/internal.h"
#include "kernel/core/platform/text_screen.h"

namespace {

// Keeps two records of one framebuffer: gEfiFramebuffer is what the loader context offers,
// gPlatformFramebuffer what graphics mode may use. platform_describe_framebuffer fills the first
// and empties the second, so it must run before either mode is entered. Entering graphics mode
// copies the first into the second, and entering text mode empties the second again.
constexpr uint32_t kFirmwareBitsPerPixel = 32;

PlatformFramebuffer gEfiFramebuffer;
PlatformFramebuffer gPlatformFramebuffer;

uint32_t bits_in(uint32_t mask) {
    return static_cast<uint32_t>(__builtin_popcount(mask));
}

PlatformFramebuffer framebuffer_of(const EfiPlatformContext& context) {
    const PlatformFramebuffer record = {
        .address = uint64_t{context.framebuffer_high} << 32 | context.framebuffer_low,
        .pitch = context.framebuffer_pitch,
        .width = context.framebuffer_width,
        .height = context.framebuffer_height,
        .bits_per_pixel = kFirmwareBitsPerPixel,
        .red_size = bits_in(context.red_mask),
        .red_position = context.red_shift,
        .green_size = bits_in(context.green_mask),
        .green_position = context.green_shift,
        .blue_size = bits_in(context.blue_mask),
        .blue_position = context.blue_shift,
    };
    // Dividing the pitch avoids a product that could overflow: 1024 pixels need a pitch of at
    // least 4096 bytes. A record that fails any test becomes all zero, so platform_efi_framebuffer
    // need only look at the address.
    const bool usable = record.address != 0 && context.framebuffer_size != 0 && record.width != 0 &&
                        record.height != 0 && record.pitch / (kFirmwareBitsPerPixel / 8) >= record.width &&
                        record.red_size != 0 && record.green_size != 0 && record.blue_size != 0;
    return usable ? record : PlatformFramebuffer{};
}

}  // namespace

void platform_describe_framebuffer() {
    gEfiFramebuffer = platform_efi_active() ? framebuffer_of(*platform_efi_context()) : PlatformFramebuffer{};
    gPlatformFramebuffer = {};
}

const PlatformFramebuffer* platform_efi_framebuffer() {
    return gEfiFramebuffer.address != 0 ? &gEfiFramebuffer : nullptr;
}

const PlatformFramebuffer* ek_platform_framebuffer() {
    return &gPlatformFramebuffer;
}

bool ek_platform_framebuffer_ready() {
    const PlatformFramebuffer& record = gPlatformFramebuffer;
    return record.address != 0 && record.pitch != 0 && record.width != 0 && record.height != 0 &&
           ek_platform_framebuffer_bpp_supported(record.bits_per_pixel);
}

bool ek_platform_framebuffer_bpp_supported(uint32_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

uint32_t ek_platform_framebuffer_bytes_per_pixel() {
    // Rounds up, so 15 bits take (15 + 7) / 8 = 2 bytes; the empty record of text mode gives 0.
    return (gPlatformFramebuffer.bits_per_pixel + 7) / 8;
}

uint32_t ek_platform_enter_wxga_graphics_mode() {
    // Without a usable firmware framebuffer this copies zeros, and the check below reports
    // failure.
    gPlatformFramebuffer = gEfiFramebuffer;
    return ek_platform_framebuffer_ready();
}

uint32_t ek_platform_enter_text_mode() {
    constexpr uint8_t kGreyOnBlack = 0x07;
    // Comes before the EFI test, so graphics mode loses its record even when the call returns 0.
    gPlatformFramebuffer = {};
    if (!platform_efi_active()) return 0;
    ek_platform_text_clear(kGreyOnBlack);
    return 1;
}
