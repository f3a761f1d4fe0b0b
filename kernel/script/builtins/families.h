// The bodies of the builtins, by the file that holds them.
#pragma once

#include "kernel/script/builtins/builtin.h"

struct PlatformFramebuffer;

// console.cpp and help.cpp
EsBuiltinBody es_builtin_assert, es_builtin_print, es_builtin_cls, es_builtin_serial, es_builtin_input,
    es_builtin_date, es_builtin_ver, es_builtin_help;

// clock.cpp
EsBuiltinBody es_builtin_pause, es_builtin_get_time_ms, es_builtin_os_clock, es_builtin_os_time;

// graphics.cpp
EsBuiltinBody es_builtin_graphics_enter, es_builtin_graphics_leave, es_builtin_graphics_info,
    es_builtin_graphics_resize, es_builtin_graphics_fill, es_builtin_graphics_line,
    es_builtin_graphics_color_depth, es_builtin_graphics_wait, es_builtin_pixel;
// Adds the address, size and pixel layout to a status table.
bool es_add_framebuffer_fields(const EsValue& status, const PlatformFramebuffer& framebuffer);

// test_patterns.cpp
EsBuiltinBody es_builtin_graphics_probe, es_builtin_graphics_demo_native;

// fonts.cpp
EsBuiltinBody es_builtin_font, es_builtin_charset, es_builtin_mode, es_builtin_runes;

// memory.cpp
EsBuiltinBody es_builtin_peek, es_builtin_poke, es_builtin_dump, es_builtin_bload, es_builtin_bsave,
    es_builtin_call, es_builtin_runcode;
// What `read` and `write` do when their first argument is an address.
bool es_read_memory(EsCall& call, uint32_t address);
bool es_write_memory(EsCall& call, uint32_t address);

// hardware.cpp and device.cpp
EsBuiltinBody es_builtin_hardware, es_builtin_device;

// files.cpp
EsBuiltinBody es_builtin_dir, es_builtin_read, es_builtin_write, es_builtin_copy, es_builtin_delete;

// io.cpp
EsBuiltinBody es_builtin_io_open, es_builtin_io_popen, es_builtin_io_handle_read, es_builtin_io_handle_write,
    es_builtin_io_handle_close;

// collections.cpp
EsBuiltinBody es_builtin_array, es_builtin_table, es_builtin_len, es_builtin_push, es_builtin_reserve,
    es_builtin_get, es_builtin_set, es_builtin_pop, es_builtin_clear, es_builtin_erase, es_builtin_contains,
    es_builtin_keys, es_builtin_values;

// table_library.cpp
EsBuiltinBody es_builtin_table_insert, es_builtin_table_remove, es_builtin_table_concat,
    es_builtin_table_sort;

// iteration.cpp
EsBuiltinBody es_builtin_pairs, es_builtin_ipairs, es_builtin_next, es_builtin_select;

// strings.cpp and format.cpp
EsBuiltinBody es_builtin_string_upper, es_builtin_string_lower, es_builtin_string_sub, es_builtin_string_byte,
    es_builtin_string_char, es_builtin_string_rep, es_builtin_string_format, es_builtin_utf8_len,
    es_builtin_utf8_offset;

// patterns.cpp
EsBuiltinBody es_builtin_gsub, es_builtin_string_find, es_builtin_string_match, es_builtin_string_gmatch;

// evaluation.cpp
EsBuiltinBody es_builtin_error, es_builtin_pcall, es_builtin_load, es_builtin_loadfile, es_builtin_dofile,
    es_builtin_collect_garbage, es_builtin_kill;

// conversion.cpp
EsBuiltinBody es_builtin_type, es_builtin_tostring, es_builtin_tonumber;

// math.cpp
EsBuiltinBody es_builtin_random, es_builtin_math_random_seed, es_builtin_math_floor, es_builtin_math_ceil,
    es_builtin_math_abs, es_builtin_math_min, es_builtin_math_max, es_builtin_math_sin, es_builtin_math_cos,
    es_builtin_math_rad, es_builtin_math_log, es_builtin_math_sqrt;
