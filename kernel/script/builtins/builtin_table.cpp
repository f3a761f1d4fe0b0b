// The one table of builtin names. Letter case does not count, so "toString" also stands for "tostring".
#include "kernel/script/builtins/builtin_table.h"

#include "kernel/script/builtins/families.h"

namespace {

constexpr EsBuiltin kBuiltins[] = {
    {"assert", es_builtin_assert},
    {"print", es_builtin_print},
    {"cls", es_builtin_cls},
    {"serial", es_builtin_serial},
    {"input", es_builtin_input},
    {"date", es_builtin_date},
    {"ver", es_builtin_ver},
    {"help", es_builtin_help},

    {"pause", es_builtin_pause},
    {"sleep", es_builtin_pause},
    {"getTimeMs", es_builtin_get_time_ms},
    {"os.clock", es_builtin_os_clock},
    {"os.time", es_builtin_os_time},

    {"graphicsEnter", es_builtin_graphics_enter},
    {"graphicsLeave", es_builtin_graphics_leave},
    {"graphicsInfo", es_builtin_graphics_info},
    {"graphicsResize", es_builtin_graphics_resize},
    {"graphicsFill", es_builtin_graphics_fill},
    {"graphicsLine", es_builtin_graphics_line},
    {"graphicsColorDepth", es_builtin_graphics_color_depth},
    {"graphicsWait", es_builtin_graphics_wait},
    {"pixel", es_builtin_pixel},
    {"graphicsPixel", es_builtin_pixel},

    {"graphicsProbe", es_builtin_graphics_probe},
    {"graphicsDemoNative", es_builtin_graphics_demo_native},

    {"font", es_builtin_font},
    {"charset", es_builtin_charset},
    {"mode", es_builtin_mode},
    {"runes", es_builtin_runes},

    {"peek", es_builtin_peek},
    {"poke", es_builtin_poke},
    {"dump", es_builtin_dump},
    {"bload", es_builtin_bload},
    {"bsave", es_builtin_bsave},
    {"call", es_builtin_call},
    {"runcode", es_builtin_runcode},

    {"hardware", es_builtin_hardware},
    {"device", es_builtin_device},

    {"dir", es_builtin_dir},
    {"read", es_builtin_read},
    {"write", es_builtin_write},
    {"copy", es_builtin_copy},
    {"delete", es_builtin_delete},

    {"io.open", es_builtin_io_open},
    {"io.popen", es_builtin_io_popen},
    {"io.handle.read", es_builtin_io_handle_read},
    {"io.handle.write", es_builtin_io_handle_write},
    {"io.handle.close", es_builtin_io_handle_close},

    {"array", es_builtin_array},
    {"table", es_builtin_table},
    {"len", es_builtin_len},
    {"string.len", es_builtin_len},
    {"push", es_builtin_push},
    {"reserve", es_builtin_reserve},
    {"get", es_builtin_get},
    {"set", es_builtin_set},
    {"pop", es_builtin_pop},
    {"clear", es_builtin_clear},
    {"erase", es_builtin_erase},
    {"contains", es_builtin_contains},
    {"keys", es_builtin_keys},
    {"values", es_builtin_values},

    {"table.insert", es_builtin_table_insert},
    {"table.remove", es_builtin_table_remove},
    {"table.concat", es_builtin_table_concat},
    {"table.sort", es_builtin_table_sort},

    {"pairs", es_builtin_pairs},
    {"ipairs", es_builtin_ipairs},
    {"next", es_builtin_next},
    {"select", es_builtin_select},

    {"string.upper", es_builtin_string_upper},
    {"string.lower", es_builtin_string_lower},
    {"string.sub", es_builtin_string_sub},
    {"string.byte", es_builtin_string_byte},
    {"string.char", es_builtin_string_char},
    {"string.rep", es_builtin_string_rep},
    {"string.format", es_builtin_string_format},
    {"utf8.len", es_builtin_utf8_len},
    {"utf8.offset", es_builtin_utf8_offset},

    {"gsub", es_builtin_gsub},
    {"string.gsub", es_builtin_gsub},
    {"string.find", es_builtin_string_find},
    {"string.match", es_builtin_string_match},
    {"string.gmatch", es_builtin_string_gmatch},

    {"error", es_builtin_error},
    {"pcall", es_builtin_pcall},
    {"load", es_builtin_load},
    {"loadstring", es_builtin_load},
    {"loadFile", es_builtin_loadfile},
    {"runFile", es_builtin_dofile},
    {"dofile", es_builtin_dofile},
    {"collectGarbage", es_builtin_collect_garbage},
    {"kill", es_builtin_kill},

    {"typeOf", es_builtin_type},
    {"type", es_builtin_type},
    {"toString", es_builtin_tostring},
    {"toNumber", es_builtin_tonumber},

    {"random", es_builtin_random},
    {"math.random", es_builtin_random},
    {"math.randomSeed", es_builtin_math_random_seed},
    {"math.floor", es_builtin_math_floor},
    {"math.ceil", es_builtin_math_ceil},
    {"math.abs", es_builtin_math_abs},
    {"math.min", es_builtin_math_min},
    {"math.max", es_builtin_math_max},
    {"math.sin", es_builtin_math_sin},
    {"math.cos", es_builtin_math_cos},
    {"math.rad", es_builtin_math_rad},
    {"math.log", es_builtin_math_log},
    {"math.sqrt", es_builtin_math_sqrt},
};

}  // namespace

// A name is looked up once, when its symbol is made.
const EsBuiltin* es_find_builtin(ek::string_view name) {
    for (const EsBuiltin& builtin : kBuiltins) {
        if (builtin.name.size() == name.size() && es_token_equals(builtin.name, name)) return &builtin;
    }
    return nullptr;
}
