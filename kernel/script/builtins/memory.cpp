// The machine monitor: reading, writing and calling memory.
//
// No address is tested. A script can reach whatever the processor can, the kernel included; that is the
// point.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/platform/machine.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/text.h"
#include "kernel/storage/filesystem.h"
#include "runtime/base/cstdio.h"

namespace {

constexpr uint32_t kDumpRowBytes = 16;
constexpr uint32_t kLongestTextRead = 65535;

bool is_scalar_size(uint32_t size) {
    return size == 1 || size == 2 || size == 4;
}

// One access of the width asked for, since the address may be a device register. It need not be aligned.
template <class T>
volatile auto& scalar_at(uint32_t address) {
    struct [[gnu::packed]] Scalar {
        T value;
    };
    return *reinterpret_cast<volatile Scalar*>(physical_memory(address));
}

bool es_read_scalar_memory(EsCall& call, uint32_t address, uint32_t size) {
    switch (size) {
        case 1: return call.give(es_make_int(scalar_at<uint8_t>(address).value));
        case 2: return call.give(es_make_int(scalar_at<uint16_t>(address).value));
        case 4: return call.give(es_make_int(scalar_at<int32_t>(address).value));
        default: return call.fail("%s size must be 1, 2, or 4 for scalar reads", call.name);
    }
}

template <class T>
bool store_scalar(EsCall& call, uint32_t address, uint32_t value) {
    scalar_at<T>(address).value = static_cast<T>(value);
    return call.give(es_make_int(static_cast<T>(value)));
}

bool es_write_scalar_memory(EsCall& call, uint32_t address) {
    uint32_t value, size = 1;
    if (!es_expect_uint32_arg(call, 1, value) || !es_optional_uint32_arg(call, 2, size)) return false;
    switch (size) {
        case 1: return store_scalar<uint8_t>(call, address, value);
        case 2: return store_scalar<uint16_t>(call, address, value);
        case 4: return store_scalar<int32_t>(call, address, value);
        default: return call.fail("%s size must be 1, 2, or 4 for scalar writes", call.name);
    }
}

// A negative number counts as meant for a scalar, where it is refused, rather than being stored as text.
bool asks_for_scalar_write(const EsCall& call) {
    if (call.argc() > 3) return false;
    bool are_all_numbers = true;
    for (const EsValue& argument : call.args.subspan(1)) {
        uint32_t ignored;
        if (argument.is_numeric() && argument.as_float() < 0.0f) return true;
        are_all_numbers = are_all_numbers && es_try_parse_uint32_value(argument, ignored);
    }
    return are_all_numbers;
}

void dump_row(uint32_t address, uint32_t count) {
    char line[64];
    auto length = static_cast<size_t>(snprintf(line, sizeof line, "%08X:", address));
    for (uint32_t i = 0; i < count; ++i) {
        length += static_cast<size_t>(
            snprintf(line + length, sizeof line - length, " %02X", *physical_memory(address + i)));
    }
    console_log(line);
}

// Takes the arguments (path, address) and gives the size of the file.
bool load_file_into_memory(EsCall& call, uint32_t& address) {
    const char* path;
    if (!es_require_argc(call, 2) || !es_expect_string_arg(call, 0, path) ||
        !es_expect_uint32_arg(call, 1, address))
        return false;
    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(path, &data, &size)) return call.fail("file not found");
    memmove(physical_memory(address), data, static_cast<size_t>(size));
    return call.give(es_make_count(static_cast<size_t>(size)));
}

bool call_code(EsCall& call, uint32_t address) {
    return call.give(es_make_int(static_cast<int32_t>(machine_call(address))));
}

}  // namespace

bool es_builtin_peek(EsCall& call) {
    if (call.argc() < 1 || call.argc() > 2) return call.fail("%s expects address[,size]", call.name);
    uint32_t address, size = 1;
    return es_expect_uint32_arg(call, 0, address) && es_optional_uint32_arg(call, 1, size) &&
           es_read_scalar_memory(call, address, size);
}

bool es_builtin_poke(EsCall& call) {
    if (call.argc() < 2 || call.argc() > 3) return call.fail("%s expects address,value[,size]", call.name);
    uint32_t address;
    return es_expect_uint32_arg(call, 0, address) && es_write_scalar_memory(call, address);
}

bool es_read_memory(EsCall& call, uint32_t address) {
    if (call.argc() > 2) return call.fail("%s memory form expects address[,size]", call.name);
    uint32_t size = 1;
    if (!es_optional_uint32_arg(call, 1, size)) return false;
    if (is_scalar_size(size)) return es_read_scalar_memory(call, address, size);
    if (size > kLongestTextRead) return call.fail("%s text reads are capped at 65535 bytes", call.name);
    return call.give_string({reinterpret_cast<const char*>(physical_memory(address)), size});
}

bool es_write_memory(EsCall& call, uint32_t address) {
    if (asks_for_scalar_write(call)) return es_write_scalar_memory(call, address);
    EsStringBuilder text;
    text.append_joined_text(call.args.subspan(1));
    if (text.failed()) return call.out_of_memory("building text");
    memmove(physical_memory(address), text.c_str(), text.view().size() + 1);
    return call.give(es_make_count(text.view().size()));
}

bool es_builtin_dump(EsCall& call) {
    uint32_t address, count;
    if (!es_require_argc(call, 2) || !es_expect_uint32_arg(call, 0, address) ||
        !es_expect_uint32_arg(call, 1, count))
        return false;
    while (count > 0) {
        const uint32_t row_count = ek::min(count, kDumpRowBytes);
        dump_row(address, row_count);
        address += row_count;
        count -= row_count;
    }
    render_ui();
    return call.give(es_make_int(0));
}

bool es_builtin_bload(EsCall& call) {
    uint32_t address;
    return load_file_into_memory(call, address);
}

bool es_builtin_bsave(EsCall& call) {
    const char* path;
    uint32_t range[2];
    if (!es_require_argc(call, 3) || !es_expect_string_arg(call, 0, path) ||
        !es_expect_uint32_args(call, 1, range))
        return false;
    const auto [address, length] = range;
    return fs_write_file(path, physical_memory(address), length) ? call.give(es_make_bool(true))
                                                                 : call.fail("bsave failed");
}

bool es_builtin_call(EsCall& call) {
    uint32_t address;
    return es_require_argc(call, 1) && es_expect_uint32_arg(call, 0, address) && call_code(call, address);
}

bool es_builtin_runcode(EsCall& call) {
    uint32_t address;
    return load_file_into_memory(call, address) && call_code(call, address);
}
