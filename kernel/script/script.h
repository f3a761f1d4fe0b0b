// What start-up, the shell and the program API ask of the kernel's EskarnScript interpreter.
//
// Script errors are written to the console log by the interpreter; a false result only says that one
// happened.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/base/program_api.h"
#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/vector.h"

// The text of a program, one entry a line, without line breaks.
using EsLines = ek::vector<ek::string>;

// Starts the script clock and binds the ESKARN_* facts, the library tables and the builtin globals.
void es_register_globals();

// Cuts text at line feeds. `lines` is replaced only on success; failure means that memory ran out.
bool program_load_text_lines(ek::string_view text, EsLines& lines);

// Runs a whole program. An empty one logs "(empty)".
bool run_program_lines(const EsLines& lines);

// Runs one line typed at the prompt and logs its value or the monitor's feedback.
void es_run_immediate_statement(ek::string_view line);

// Why an ESBC file could not be read.
struct EsBytecodeError {
    char text[160] = {};
};

bool es_is_bytecode(const void* data, size_t size);

// Reads the lines of an ESBC file. `lines` is replaced only on success, and nothing is logged.
bool load_bytecode_file(const char* path, EsLines& lines, EsBytecodeError& error);

// Writes a program as an ESBC file, without its comments. Nothing is logged.
bool save_bytecode_file(const char* path, const EsLines& lines);

// Runs an ESBC file. One that cannot be read logs "ERROR: " and the reason.
bool run_bytecode_path(const char* path);

// Trims a path word of the shell and, when it is quoted, decodes its escapes. Fails on a malformed escape,
// for a NUL, which would end the path early, and when memory runs out.
bool decode_string_token(ek::string_view token, ek::string& out);

// The part of a path after its last slash or backslash.
const char* command_basename(const char* path);

// Makes a program's function callable from scripts. "gfx.draw" becomes the field draw of the global table
// gfx.
bool ek_kernel_assign_eskarnscript_function(const char* dotted_name, EsNativeFunction callback);

// The loader is about to write over [begin, end): native functions whose code lies there lose their callback.
void es_forget_native_callbacks(uintptr_t begin, uintptr_t end);
