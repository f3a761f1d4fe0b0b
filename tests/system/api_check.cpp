// A program that uses the API table as any other would. It asks what to do, does it and returns.
#include "runtime/base/cstdio.h"
#include "runtime/base/program_api.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/string.h"

namespace {

using Api = ProgramApiTable;

template <class... Arguments>
uint32_t call(uint32_t Api::*field, Arguments... arguments) {
    return ek_program_api_call<uint32_t>(field, arguments...);
}

void say(const char* line) {
    call(&Api::log_line, line);
}

void check(bool condition, const char* what) {
    if (!condition) throw ek::runtime_error(what);
}

#define CHECK(condition) check(condition, #condition)

void check_table() {
    const auto* words = reinterpret_cast<const uint32_t*>(&ek_program_api_table());
    CHECK(memcmp(words, "EKAP", 4) == 0 && words[1] == 4 && words[2] == 124);
    for (size_t i = 3; i < sizeof(Api) / sizeof *words; ++i) CHECK(words[i] != 0);
}

void check_files() {
    EkapStatInfo info = {};
    CHECK(call(&Api::write_file, "dir/note", "hello", 5u) == 1);
    CHECK(call(&Api::stat_file, "/dir/./note", &info) == 1 && info.size == 5 && info.flags == 0);
    CHECK(memcmp(reinterpret_cast<const void*>(uintptr_t{info.address}), "hello", 5) == 0);
    CHECK(call(&Api::write_file, "dir/note", "", 0u) == 1);
    CHECK(call(&Api::stat_file, "dir/note", &info) == 1 && info.size == 0);
    CHECK(call(&Api::delete_file, "dir/note") == 1);
    CHECK(call(&Api::delete_file, "dir/note") == 0);
    CHECK(call(&Api::stat_file, "dir/note", &info) == 0);
    CHECK(call(&Api::expand_disk) == 0);  // only EKFS32 can grow
}

void check_memory() {
    auto* block = ek_program_api_call<char*>(&Api::allocate, size_t{6});
    CHECK(reinterpret_cast<uintptr_t>(block) >= 0x300000);
    memcpy(block, "bytes", 6);
    block = ek_program_api_call<char*>(&Api::resize, block, size_t{20} << 20);
    CHECK(block != nullptr && strcmp(block, "bytes") == 0);
    ek_program_api_call<void>(&Api::release, block);
    CHECK(ek_program_api_call<void*>(&Api::allocate, SIZE_MAX - 3) == nullptr);
}

void check_exceptions() {
    try {
        check(false, "thrown");
    } catch (const ek::exception& caught) {
        return CHECK(strcmp(caught.what(), "thrown") == 0);
    }
    say("nothing was thrown");
}

uint32_t half(const EsNativeValue* arguments, uint32_t count, EsNativeValue* result, char* error,
              uint32_t capacity) {
    if (count != 1) {
        snprintf(error, capacity, "half expects one number");
        return 0;
    }
    result->type = EsNativeValue::kFloat;
    result->float_value = arguments[0].float_value / 2;
    return 1;
}

void services() {
    check_table();
    check_files();
    check_memory();
    check_exceptions();
    CHECK(call(&Api::assign_script_function, "half", half) == 1);
    CHECK(call(&Api::assign_script_function, "two..dots", half) == 0);
}

// Uses up the memory below 4 GiB, so that a file's bytes land where the record cannot point.
void high_file() {
    constexpr uint32_t kBlockBytes = 1 << 20;
    void* block;
    do {
        block = ek_program_api_call<void*>(&Api::allocate, size_t{kBlockBytes});
        CHECK(block != nullptr);
    } while (uint64_t{reinterpret_cast<uintptr_t>(block)} >> 32 == 0);

    EkapStatInfo info = {};
    CHECK(call(&Api::write_file, "high", block, kBlockBytes) == 1);
    CHECK(call(&Api::stat_file, "high", &info) == 0 && info.address == 0 && info.size == kBlockBytes);
}

// Shows every glyph in yellow on blue, then logs key codes up to Escape.
void console() {
    say("press keys");
    CHECK(call(&Api::program_clear, 0x0000AAu, 0xFFFF55u, 0x1Eu) == 1);
    for (char c = ' '; c <= '~'; ++c) call(&Api::program_putc, c);
    call(&Api::program_write, "\nsecond rox\bw");

    ek::string codes = "keys";
    for (uint16_t key = 0; key != 0x011B;) {
        key = ek_program_api_call<uint16_t>(&Api::poll_key);
        char code[8];
        snprintf(code, sizeof code, " %X", key);
        if (key != 0) codes += code;
    }
    CHECK(call(&Api::program_end) == 1);
    say(codes.c_str());
}

constexpr struct {
    const char* name;
    void (*run)();
} kActions[] = {
    {"services", services},
    {"high file", high_file},
    {"console", console},
    {"night", [] { CHECK(call(&Api::set_night_mode) == 1); }},
    {"text", [] { CHECK(call(&Api::enter_text_mode) == 1); }},
    {"graphics",
     [] {
         CHECK(call(&Api::enter_graphics_mode) == 1 && call(&Api::set_theme, 0x102030u, 0xF0E0D0u, 7u) == 1);
     }},
};

}  // namespace

// 0xC0DE when the action went well, 0 when there was none.
extern "C" uint32_t api_check_main() {
    char line[16];
    if (call(&Api::read_line, line, uint32_t{sizeof line}, "action? ", 1u) == 0) return 0;
    try {
        for (const auto& action : kActions) {
            if (strcmp(line, action.name) != 0) continue;
            action.run();
            return 0xC0DE;
        }
    } catch (const ek::exception& failed) {
        say(failed.what());
    }
    return 0;
}
