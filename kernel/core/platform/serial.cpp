// The first serial port. Under EFI it belongs to the firmware, and everything here does nothing.
#include "kernel/core/platform/platform.h"

namespace {

constexpr uint16_t kData = 0x3F8;
constexpr uint16_t kInterruptEnable = kData + 1;
constexpr uint16_t kFifoControl = kData + 2;
constexpr uint16_t kLineControl = kData + 3;
constexpr uint16_t kModemControl = kData + 4;
constexpr uint16_t kLineStatus = kData + 5;

constexpr uint8_t kByteReceived = 1 << 0;
constexpr uint8_t kReadyToSend = 1 << 5;

constexpr struct {
    uint16_t port;
    uint8_t value;
} kSetUp[] = {
    {kInterruptEnable, 0},  // polled
    {kLineControl, 0x80},   // the next two writes set the divisor
    {kData, 3},             // 38,400 baud
    {kInterruptEnable, 0},
    {kLineControl, 0x03},   // 8 data bits, no parity, 1 stop bit
    {kFifoControl, 0xC7},   // on and emptied
    {kModemControl, 0x0B},  // DTR, RTS and OUT2
};

bool gPlatformSerialReady = false;

void send(char c) {
    while ((port_read(kLineStatus) & kReadyToSend) == 0) {
    }
    port_write(kData, static_cast<uint8_t>(c));
}

}  // namespace

void ek_platform_serial_init() {
    gPlatformSerialReady = !platform_efi_active();
    if (!gPlatformSerialReady) return;
    for (const auto& step : kSetUp) port_write(step.port, step.value);
}

void ek_platform_serial_putc(char c) {
    if (!gPlatformSerialReady) return;
    if (c == '\n') send('\r');
    send(c);
}

void ek_platform_serial_write(const char* text) {
    for (; text != nullptr && *text != 0; ++text) ek_platform_serial_putc(*text);
}

void ek_platform_serial_write_n(const char* bytes, size_t count) {
    if (!gPlatformSerialReady || bytes == nullptr) return;
    for (size_t i = 0; i < count; ++i) ek_platform_serial_putc(bytes[i]);
}

bool ek_platform_serial_poll_char(char* out) {
    if (out == nullptr || !gPlatformSerialReady || (port_read(kLineStatus) & kByteReceived) == 0)
        return false;
    *out = static_cast<char>(port_read(kData));
    return true;
}

void platform_log_landmark(const char*, size_t) {
    asm volatile(".nops 5");  // room for a jump
}
