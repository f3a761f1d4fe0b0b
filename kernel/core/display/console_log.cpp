// The console log as a ring, so that a new line costs the same however full the log is.
#include "kernel/core/display/console_log.h"

#include <stdarg.h>

#include "kernel/core/display/runes.h"
#include "kernel/core/platform/platform.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

// Keeps lines in a ring of 256 slots and also passes them to the platform and, if asked and ready,
// the serial port. console_logf formats into console_log, which cuts the text at its LFs and sends
// each part through console_push_line_internal to store_line. That last step alone moves the ring.
size_t gLogCount;
bool gSerialReady;

namespace {

constexpr size_t kFormattedTextSize = 512;

ConsoleLogLine* gLogLines;
// Any slot will do while the log is empty, so setting gLogCount to 0 clears the log without
// touching this.
size_t gOldestLine;

ConsoleLogLine& line_at(size_t index) {
    return gLogLines[(gOldestLine + index) % kConsoleLogCapacity];
}

void store_line(const char* text, size_t length) {
    if (!gLogLines) gLogLines = static_cast<ConsoleLogLine*>(malloc(kConsoleLogCapacity * sizeof *gLogLines));
    if (!gLogLines) return;

    // A full ring gives up its oldest slot for the new line: gOldestLine 5 becomes 6, the count
    // drops to 255, and line_at(255) is slot (6 + 255) % 256 = 5.
    if (gLogCount == kConsoleLogCapacity) {
        gOldestLine = (gOldestLine + 1) % kConsoleLogCapacity;
        --gLogCount;
    }
    ConsoleLogLine& line = line_at(gLogCount++);
    memcpy(line.text, text, length);
    line.text[length] = '\0';
    line.length = length;
}

}  // namespace

const ConsoleLogLine& console_log_line(size_t index) {
    return line_at(index);
}

void console_push_line_internal(const char* text, size_t length, bool mirror_to_serial, bool translate) {
    if (!text && length != 0) return;
    if (!text) text = "";

    char* runes = nullptr;
    if (translate && (gTextDisplayMode & kTextDisplayRunes) &&
        text_translate_for_output_n(text, length, &runes, &length)) {
        text = runes;
    }
    // Clip after translating, since a translation can be longer than its source; store_line needs
    // at most 1023 bytes to have room for the NUL.
    length = ek::min(length, kConsoleLogLineLimit);
    store_line(text, length);
    platform_log_landmark(text, length);
    if (mirror_to_serial && gSerialReady) {
        ek_platform_serial_write_n(text, length);
        ek_platform_serial_putc('\n');
    }
    free(runes);
}

void console_log(const char* text) {
    char line[kConsoleLogLineLimit];
    size_t length = 0;
    for (const char* next = text ? text : "";; ++next) {
        if (*next == '\n' || *next == '\0') {
            console_push_line_internal(line, length, true, true);
            if (*next == '\0') return;
            length = 0;
        } else if (*next != '\r' && length < sizeof line) {
            line[length++] = *next;
        }
    }
}

void console_logf(const char* format, ...) {
    char text[kFormattedTextSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    console_log(text);
}
