// ESBC, the container of compiled scripts, as far as the kernel reads and writes it.
//
// Numbers are little-endian, and a string is a 32-bit length and its bytes. After the magic and a 16-bit
// version:
//
//   versions 4 to 6   source directory, source path (from 5), line count, and for each line its text, its
//                     number (from 6), its token count and its tokens
//   version 1         string count, instruction count, the strings, the instructions
#pragma once

#include "kernel/script/script.h"

inline constexpr ek::string_view kEsBytecodeMagic = "ESBC";
inline constexpr uint16_t kEsBytecodeVersion = 6;
inline constexpr size_t kEsInstructionSize = 12;

enum class EsBytecodeOpcode : uint8_t { PUSH_INT = 0, PUSH_STRING = 2, HALT = 20 };

// `lines` is replaced only on success.
bool es_load_bytecode_data(const void* data, size_t size, EsLines& lines, EsBytecodeError& error);

// Fails when a line does not tokenize or the heap is exhausted.
bool es_encode_bytecode(const EsLines& lines, ek::vector<uint8_t>& image);
