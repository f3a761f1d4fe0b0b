// The console log: the last 256 lines, oldest first.
//
// A line is translated once, as it enters, so changing the display mode never rewrites history. Logging does
// not redraw: callers follow it with render_ui().
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr size_t kConsoleLogCapacity = 256;
inline constexpr size_t kConsoleLogLineLimit = 1023;

struct ConsoleLogLine {
    char text[kConsoleLogLineLimit + 1];
    uint16_t length;
};

// The number of lines held. Setting it to 0 empties the log.
extern size_t gLogCount;

// While set, the log is mirrored to the serial port and the line editor listens to it.
extern bool gSerialReady;

// Line 0 is the oldest; `index` must be below gLogCount.
const ConsoleLogLine& console_log_line(size_t index);

// Appends one line for each LF-separated part of the text, without its CRs. Null is one empty line.
void console_log(const char* text);

// As console_log, for a formatted text of at most 511 characters.
void console_logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends exactly one line, whatever bytes it holds.
void console_push_line_internal(const char* text, size_t length, bool mirror_to_serial, bool translate);
