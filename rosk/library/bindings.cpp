// The globals that every interpreter starts with.
#include "rosk/library/builtins.h"
#include "rosk/machine/interpreter.h"

namespace eskarn::ruby {
namespace {

struct Binding {
    const char* name;
    Builtin* function;  // null for an intrinsic, which the machine checks and performs itself
    size_t minimumArguments = 0;
    size_t maximumArguments = kAnyCount;
};

// clang-format off
constexpr Binding kBindings[] = {
    {"puts",            builtinPuts},
    {"print",           builtinPrint},
    {"len",             builtinLen,            1, 1},
    {"time_ms",         builtinTimeMs,         0, 0},
    {"to_s",            builtinToS,            1, 1},
    {"to_number",       builtinToNumber,       1, 2},
    {"collect_garbage", builtinCollectGarbage, 0, 0},
    {"error",           nullptr},
    {"pcall",           nullptr},
    {"load",            builtinLoad,           1, 2},
    {"map_new",         builtinMapNew,         0, 0},
    {"keys",            builtinKeys,           1, 1},
    {"table_set",       nullptr},
    {"table_insert",    builtinTableInsert,    2, 3},
    {"table_remove",    builtinTableRemove,    1, 2},
    {"table_sort",      builtinTableSort,      1, 1},
    {"table_concat",    builtinTableConcat,    1, 2},
    {"math_floor",      builtinMathFloor,      1, 1},
    {"math_ceil",       builtinMathCeil,       1, 1},
    {"math_abs",        builtinMathAbs,        1, 1},
    {"math_min",        builtinMathMin,        1, kAnyCount},
    {"math_max",        builtinMathMax,        1, kAnyCount},
    {"math_sin",        builtinMathSin,        1, 1},
    {"math_cos",        builtinMathCos,        1, 1},
    {"math_rad",        builtinMathRad,        1, 1},
    {"math_log",        builtinMathLog,        1, 1},
    {"math_sqrt",       builtinMathSqrt,       1, 1},
    {"string_upper",    builtinStringUpper,    1, 1},
    {"string_sub",      builtinStringSub,      2, 3},
    {"string_find",     builtinStringFind,     2, 2},
    {"string_match",    builtinStringMatch,    2, 2},
    {"string_gmatch",   builtinStringGmatch,   2, 2},
    {"string_byte",     builtinStringByte,     1, 3},
    {"string_format",   builtinStringFormat,   1, kAnyCount},
    {"string_gsub",     builtinStringGsub,     3, 3},
    {"utf8_len",        builtinUtf8Len,        1, 1},
};
// clang-format on

NativeFunction callbackOf(const Binding& binding) {
    if (!binding.function) return {};
    return [&binding](RubyVM& vm, const Arguments& args) {
        requireArgumentCount(binding.name, args, binding.minimumArguments, binding.maximumArguments);
        return binding.function({vm, binding.name, args});
    };
}

}  // namespace

RubyVM::Impl::Impl() {
    bindDefaults();
}

void RubyVM::Impl::bindDefaults() {
    setGlobal("_VERSION", "EskarnRosk 0.1");
    setGlobal("ESKARNROSK_VERSION", "0.1");
    for (const Binding& binding : kBindings) bindFunction(binding.name, callbackOf(binding));
}

}  // namespace eskarn::ruby
