// Key codes in the PC BIOS form: the scan code in the high byte, the ASCII character in the low byte.
#pragma once

#include <stdint.h>

inline constexpr uint8_t kAsciiEscape = 0x1B;
inline constexpr uint8_t kAsciiDelete = 0x7F;

inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanEnter = 0x1C;

inline constexpr uint16_t kNoKey = 0;
inline constexpr uint16_t kKeyEscape = kScanEscape << 8 | kAsciiEscape;
inline constexpr uint16_t kKeyBackspace = kScanBackspace << 8 | '\b';
inline constexpr uint16_t kKeyEnter = kScanEnter << 8 | '\r';

constexpr bool is_printable_ascii(uint8_t character) {
    return character >= ' ' && character < kAsciiDelete;
}

// The key that a terminal means by a byte; kNoKey for the control characters that nothing here uses.
constexpr uint16_t key_from_serial_byte(uint8_t byte) {
    if (byte == '\r' || byte == '\n') return kKeyEnter;
    if (byte == '\b' || byte == kAsciiDelete) return kKeyBackspace;
    if (byte == kAsciiEscape) return kKeyEscape;
    return is_printable_ascii(byte) ? byte : kNoKey;
}
