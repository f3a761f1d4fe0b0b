// The shell: what becomes of a line typed at the prompt.
#pragma once

#include "runtime/ek/string_view.h"

// Logs the line and acts on it.
void shell_execute_line(ek::string_view line);

// One round of the prompt loop: reads a line, executes it and redraws the screen.
void shell_prompt_once();

// A line is offered to each of these in turn. True means that it was taken, even if it then failed.
bool shell_try_buffer_edit(ek::string_view command);
bool shell_try_buffer_command(ek::string_view command);
bool shell_try_program(ek::string_view line);
