// The program buffer: the numbered lines that RUN executes.
#pragma once

#include "kernel/script/script.h"

inline constexpr char kStartupAutorunPath[] = "/startup.es";
inline constexpr char kStartupAutorunBytecodePath[] = "/startup.esbc";

extern EsLines gProgramLines;

// Replaces the buffer with the lines of a text. When memory runs out the buffer stays as it was.
bool program_load_text(const uint8_t* text, uint64_t size);

// The lines with a line feed between them.
bool program_join_lines(ek::string& text);

bool run_program();
