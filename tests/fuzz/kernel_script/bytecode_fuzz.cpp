// Reads the input as an ESBC file. Whatever the kernel writes of it must read back, and write the same again.
#include <cstdlib>

#include "kernel/script/bytecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EsLines lines;
    EsBytecodeError error;
    if (!es_load_bytecode_data(data, size, lines, error)) {
        if (error.text[0] == '\0') std::abort();
        return 0;
    }

    ek::vector<uint8_t> first, second;
    if (!es_encode_bytecode(lines, first)) return 0;
    if (!es_load_bytecode_data(first.data(), first.size(), lines, error)) std::abort();
    if (!es_encode_bytecode(lines, second) || first != second) std::abort();
    return 0;
}
