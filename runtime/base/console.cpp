// A program's console lines.
#include "runtime/base/console.h"

#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"
#include "runtime/base/program_api.h"

namespace {

// Gathers program output byte by byte into one shared static line and hands finished lines to the
// kernel through the program API table. The writers all funnel into write_byte, which sends the
// line at a line feed or when it is full. Reading input sends a partial line first, so text
// written before a prompt also reaches the log before it.
constexpr size_t kLongestLine = 511;

char gLine[kLongestLine + 1];
size_t gLineLength = 0;

void write_byte(char byte) noexcept {
    switch (byte) {
        case '\r': break;
        case '\n': ek_lua_writeline(); break;
        case '\b':
            // Takes back only bytes still in the buffer; what has been sent stays sent.
            if (gLineLength > 0) --gLineLength;
            break;
        default:
            // Checked before the store, so byte 512 opens a new piece and the last place stays
            // free for the terminator.
            if (gLineLength == kLongestLine) ek_lua_writeline();
            gLine[gLineLength++] = byte;
    }
}

}  // namespace

void ek_lua_write(const char* bytes, size_t count) noexcept {
    if (!bytes) return;
    for (size_t at = 0; at < count; ++at) write_byte(bytes[at]);
}

void ek_lua_write_cstr(const char* text) noexcept {
    ek_lua_write(text, strlen(text));
}

void ek_lua_write_errorf(const char* format, const char* text) noexcept {
    char message[320];
    snprintf(message, sizeof message, format ? format : "%s", text ? text : "");
    ek_lua_write_cstr(message);
}

void ek_lua_flush_output_line(bool force) noexcept {
    if (gLineLength == 0 && !force) return;
    gLine[gLineLength] = '\0';
    gLineLength = 0;
    ek_program_api_call<uint32_t, const char*>(&ProgramApiTable::log_line, gLine);
}

bool ek_lua_readline(char* buffer, uint32_t capacity, const char* prompt, bool allow_cancel) noexcept {
    if (!buffer || capacity == 0) return false;
    ek_lua_flush_output();
    return ek_program_api_call<uint32_t>(&ProgramApiTable::read_line, buffer, capacity, prompt,
                                         uint32_t{allow_cancel});
}
