// Passes the firmware's framebuffer on, in whatever mode the firmware chose.
#include "boot/firmware.h"
#include "boot/stage.h"

namespace boot {
namespace {

constexpr uint32_t kBytesPerPixel = 4;

// All zero unless the mode has a framebuffer of 32-bit pixels.
efi::PixelMasks masks_of(const efi::GraphicsModeInfo& info) {
    const efi::PixelMasks& own = info.masks;
    switch (info.format) {
        case efi::PixelFormat::Rgb: return {0x0000FF, 0x00FF00, 0xFF0000, 0};
        case efi::PixelFormat::Bgr: return {0xFF0000, 0x00FF00, 0x0000FF, 0};
        case efi::PixelFormat::Masks:
            return (own.red | own.green | own.blue | own.reserved) > 0xFFFFFF ? own : efi::PixelMasks{};
        default: return {};
    }
}

}  // namespace

void describe_screen(EfiPlatformContext& context) {
    system_table().output->enable_cursor(system_table().output, false);

    for (efi::Handle handle : Handles(&efi::GraphicsOutput::kGuid)) {
        const efi::GraphicsMode* mode = protocol_of<efi::GraphicsOutput>(handle)->mode;
        if (mode == nullptr || mode->info == nullptr || mode->framebuffer == 0) continue;
        if (!kIs64Bit && mode->framebuffer > UINT32_MAX) continue;
        const efi::PixelMasks masks = masks_of(*mode->info);
        if (masks.red == 0 || masks.green == 0 || masks.blue == 0) continue;

        context.framebuffer_low = static_cast<uint32_t>(mode->framebuffer);
        context.framebuffer_high = static_cast<uint32_t>(mode->framebuffer >> 32);
        context.framebuffer_size = static_cast<uint32_t>(mode->framebuffer_size);
        context.framebuffer_pitch = mode->info->pixels_per_row * kBytesPerPixel;
        context.framebuffer_width = mode->info->width;
        context.framebuffer_height = mode->info->height;
        context.red_mask = masks.red;
        context.green_mask = masks.green;
        context.blue_mask = masks.blue;
        context.red_shift = __builtin_ctz(masks.red);
        context.green_shift = __builtin_ctz(masks.green);
        context.blue_shift = __builtin_ctz(masks.blue);
        return;
    }
}

}  // namespace boot
