// The line editor, shared by the shell and by programs. It reads the serial port and the keyboard, and edits
// only at the end of the line.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr char kPrompt[] = "@ ";
inline constexpr size_t kInputLineSize = 512;

// The line being typed; the screen shows it behind the prompt.
extern char gInputLine[kInputLineSize];

// The prompt of the line being read, or null while none is.
extern const char* gPromptOverride;

// Reads one line of at most min(capacity - 1, 511) characters. A null prompt is kPrompt. False when there is
// no buffer, or when cancelling is allowed and Escape is pressed on an empty line. A longer line is never
// returned, not even in part: it is logged with report_line_too_long, and the editor waits for another.
bool read_line_internal(char* buffer, size_t capacity, const char* prompt, bool allow_cancel, bool log_line);

// Tells the user that a line was refused because it held more than `limit` characters.
void report_line_too_long(size_t limit);

// The shell's read: leaves the finished line in gInputLine and does not log it.
void read_line();

// One waiting serial byte. The LF of a CR LF pair that ended a line is skipped.
bool serial_poll_char(uint8_t* out);

// Program API. Both bring the shell's screen back if the program had taken it over.
uint32_t ek_kernel_host_log(const char* text);
uint32_t ek_kernel_host_readline(char* buffer, uint32_t capacity, const char* prompt, uint32_t allow_cancel);
