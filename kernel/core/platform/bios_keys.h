// Keys as the firmware thunk reports them: the PC scan code in the high byte, ASCII in the low byte.
#pragma once

#include <stdint.h>

struct KeyboardRow {
    uint8_t first_scan_code;
    char plain[16];
    char shifted[16];
};

inline constexpr KeyboardRow kUsKeyboard[] = {
    {0x01, "\0331234567890-=\b\t", "\033!@#$%^&*()_+\b\t"},
    {0x10, "qwertyuiop[]\r", "QWERTYUIOP{}\r"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

// The key of a US keyboard that types a character, or the bare character if none does.
constexpr uint16_t bios_key_for_character(uint8_t character) {
    // Terminals have their own idea of Enter and Backspace.
    if (character == '\n') character = '\r';
    if (character == 0x7F) character = '\b';

    for (const KeyboardRow& row : kUsKeyboard) {
        for (int i = 0; i < 16 && row.plain[i] != 0; ++i) {
            if (row.plain[i] == character || row.shifted[i] == character) {
                return static_cast<uint16_t>((row.first_scan_code + i) << 8 | character);
            }
        }
    }
    return character;
}
