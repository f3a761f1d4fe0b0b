// The VGA text screen: its cell memory and the few registers behind the cursor and the font.
#include "kernel/core/platform/vga_text.h"

#include "kernel/core/platform/machine.h"
#include "runtime/base/memory.h"

namespace {

constexpr uint32_t kCellMemory = 0xB8000;
constexpr uint32_t kPlaneWindow = 0xA0000;

// Each register file is an index port with its data port right above it.
constexpr uint16_t kSequencer = 0x3C4;
constexpr uint16_t kGraphicsController = 0x3CE;
constexpr uint16_t kCrtController = 0x3D4;

struct Register {
    uint16_t index_port;
    uint8_t index;

    uint8_t read() const {
        port_write(index_port, index);
        return port_read(index_port + 1);
    }

    void write(uint8_t value) const {
        port_write(index_port, index);
        port_write(index_port + 1, value);
    }
};

constexpr Register kCursorStart = {kCrtController, 10};
constexpr Register kCursorEnd = {kCrtController, 11};
constexpr Register kCursorPositionHigh = {kCrtController, 14};
constexpr Register kCursorPositionLow = {kCrtController, 15};

constexpr uint8_t kCursorFirstLine = 13;
constexpr uint8_t kCursorLastLine = 14;
constexpr uint8_t kCursorHidden = 0x20;

// These make plane 2, where the font lives, appear as flat memory in the plane window.
constexpr struct {
    Register target;
    uint8_t value;
} kFontAccess[] = {
    {{kSequencer, 2}, 4},           // write plane 2 only
    {{kSequencer, 4}, 7},           // sequential addressing
    {{kGraphicsController, 4}, 2},  // read plane 2
    {{kGraphicsController, 5}, 0},  // no odd/even split
    {{kGraphicsController, 6}, 4},  // map at 0xA0000
};
constexpr size_t kFontAccessCount = sizeof kFontAccess / sizeof kFontAccess[0];

}  // namespace

void vga_write_cell(uint32_t row, uint32_t column, char character, uint8_t attribute) {
    uint8_t* cell = physical_memory(kCellMemory + 2 * (row * kVgaColumns + column));
    cell[0] = character;
    cell[1] = attribute;
}

void vga_set_cursor(uint32_t row, uint32_t column) {
    const uint32_t position = row * kVgaColumns + column;
    kCursorPositionHigh.write(position >> 8);
    kCursorPositionLow.write(position & 0xFF);
}

void vga_enable_cursor(bool on) {
    kCursorStart.write(on ? kCursorFirstLine : kCursorHidden);
    kCursorEnd.write(kCursorLastLine);
}

void vga_load_font_plane(const uint8_t* data, size_t size) {
    uint8_t saved[kFontAccessCount];
    for (size_t i = 0; i < kFontAccessCount; ++i) saved[i] = kFontAccess[i].target.read();
    for (const auto& setting : kFontAccess) setting.target.write(setting.value);
    memcpy(physical_memory(kPlaneWindow), data, size);
    for (size_t i = 0; i < kFontAccessCount; ++i) kFontAccess[i].target.write(saved[i]);
}
