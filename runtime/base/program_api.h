// The table through which a program reaches the kernel. The kernel writes it once at start-up.
//
// Every operation is the 32-bit address of a plain function, 0 when absent. No exception may cross
// it: the kernel and each program unwind with chains of their own.
#pragma once

#include "runtime/base/language.h"

inline constexpr uintptr_t kProgramApiAddress = 0x6800;

// What `stat_file` answers. The bytes stay the kernel's and are gone after the next write. A failure
// that leaves a size but no address means that the file exists and could not be loaded.
struct EkapStatInfo {
    static constexpr uint32_t kReadOnly = 1;
    static constexpr uint32_t kDirectory = 2;

    uint32_t address;
    uint32_t size;
    uint32_t flags;
};

// An argument or the result of a native function that a program registers for the kernel's scripts.
struct EsNativeValue {
    enum Type : uint32_t { kNil, kInt, kFloat, kString, kRaw, kBool, kPointer };

    uint32_t type;
    int32_t int_value;  // also a bool, or a pointer's address
    float float_value;
    alignas(8) const char* string;
    alignas(8) const void* raw;
    alignas(8) uint32_t raw_length;
};

// Returns non-zero for success; otherwise it may leave a message in `error`.
using EsNativeFunction = uint32_t (*)(const EsNativeValue* arguments, uint32_t count, EsNativeValue* result,
                                      char* error, uint32_t error_capacity);

struct ProgramApiTable {
    static constexpr uint32_t kMagic = 0x50414B45;  // "EKAP"
    static constexpr uint32_t kVersion = 4;

    uint32_t magic;
    uint32_t version;
    uint32_t size;

    uint32_t expand_disk;
    uint32_t set_theme;
    uint32_t enter_graphics_mode;
    uint32_t enter_text_mode;
    uint32_t set_night_mode;

    uint32_t program_clear;
    uint32_t program_putc;
    uint32_t program_write;
    uint32_t poll_key;
    uint32_t program_end;

    uint32_t stat_file;
    uint32_t write_file;
    uint32_t delete_file;
    uint32_t log_line;
    uint32_t read_line;
    uint32_t assign_script_function;

    uint32_t allocate;
    uint32_t release;
    uint32_t resize;

    uint32_t png_decode_file;
    uint32_t png_decode_memory;
    uint32_t wav_decode_file;
    uint32_t wav_decode_memory;
    uint32_t ttf_load_file;
    uint32_t ttf_load_memory;
    uint32_t ttf_resize;
    uint32_t ttf_render;
    uint32_t ttf_free;
};

static_assert(sizeof(EkapStatInfo) == 12);
static_assert(offsetof(EsNativeValue, string) == 16 && offsetof(EsNativeValue, raw_length) == 32);
static_assert(sizeof(EsNativeValue) == 40);
static_assert(offsetof(ProgramApiTable, program_clear) == 32);
static_assert(offsetof(ProgramApiTable, stat_file) == 52);
static_assert(offsetof(ProgramApiTable, allocate) == 76);
static_assert(offsetof(ProgramApiTable, png_decode_file) == 88);
static_assert(sizeof(ProgramApiTable) == 124);

// The table at kProgramApiAddress; a Linux build links in a stand-in.
ProgramApiTable& ek_program_api_table() noexcept;

// Whether there is a table, and one long enough to have a field at `offset`.
inline bool ek_program_api_field_ready(const ProgramApiTable& table, size_t offset) noexcept {
    return table.magic == ProgramApiTable::kMagic && table.version != 0 &&
           table.size >= offsetof(ProgramApiTable, expand_disk) && table.size >= offset + sizeof(uint32_t);
}

// Calls an operation, for example `ek_program_api_call<void*>(&ProgramApiTable::allocate, size)`. The
// arguments must have the operation's exact types. An absent operation gives zero.
template <class Result, class... Arguments>
Result ek_program_api_call(uint32_t ProgramApiTable::*field, Arguments... arguments) noexcept {
    const ProgramApiTable& table = ek_program_api_table();
    const uint32_t& address = table.*field;
    const size_t offset = reinterpret_cast<uintptr_t>(&address) - reinterpret_cast<uintptr_t>(&table);
    if (!ek_program_api_field_ready(table, offset) || address == 0) return Result();
    return reinterpret_cast<Result (*)(Arguments...) noexcept>(uintptr_t{address})(arguments...);
}

// The value for a field of the table.
template <class Function>
uint32_t ek_program_api_address(Function* function) noexcept {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
}
