// A program's console: output is gathered into lines for the kernel's log, and input comes from the
// kernel's line editor. The names carry the prefix of the first program that had them.
#pragma once

#include "runtime/base/language.h"

// A line feed sends the line, a backspace takes a byte back and a carriage return is dropped. A line
// longer than 511 bytes is sent in pieces.
void ek_lua_write(const char* bytes, size_t count) noexcept;
void ek_lua_write_cstr(const char* text) noexcept;
// Writes `format` with `text` for its one "%s", cut at 319 bytes.
void ek_lua_write_errorf(const char* format, const char* text) noexcept;

// Sends the line gathered so far; an empty one only when forced.
void ek_lua_flush_output_line(bool force) noexcept;
inline void ek_lua_writeline() noexcept {
    ek_lua_flush_output_line(true);
}
inline void ek_lua_flush_output() noexcept {
    ek_lua_flush_output_line(false);
}

// False when the user cancelled with Escape, which `allow_cancel` permits on an empty line.
bool ek_lua_readline(char* buffer, uint32_t capacity, const char* prompt, bool allow_cancel) noexcept;
