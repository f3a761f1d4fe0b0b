// Turns the firmware's key strokes into BIOS key codes.
#include "boot/firmware.h"
#include "boot/stage.h"
#include "kernel/core/platform/bios_keys.h"

namespace boot {
namespace {

// Indexed by the firmware's number for a key that types no character.
constexpr uint16_t kSpecialKeys[] = {
    0,                                               // none
    0x4800, 0x5000, 0x4D00, 0x4B00,                  // up, down, right, left
    0x4700, 0x4F00, 0x5200, 0x5300, 0x4900, 0x5100,  // Home, End, Insert, Delete, Page Up, Page Down
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000,  // F1 to F6
    0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600,  // F7 to F12
    0x011B,                                          // Escape
};

}  // namespace

uint16_t poll_key() {
    efi::TextInput* input = system_table().input;
    efi::InputKey key;
    if (input == nullptr || input->read_key_stroke(input, &key) != efi::kSuccess) return 0;
    if (key.character != 0) {
        return key.character < 0x80 ? bios_key_for_character(static_cast<uint8_t>(key.character)) : 0;
    }
    return key.special < sizeof kSpecialKeys / sizeof kSpecialKeys[0] ? kSpecialKeys[key.special] : 0;
}

}  // namespace boot
