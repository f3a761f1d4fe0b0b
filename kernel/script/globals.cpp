// The variables that exist before any script has run. One that cannot be allocated is simply absent.
#include "kernel/core/identity.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/function.h"
#include "kernel/script/literals.h"
#include "kernel/script/script.h"
#include "kernel/script/table.h"
#include "runtime/base/cstdio.h"

namespace {

struct Fact {
    const char* name;
    const char* text;
};

constexpr Fact kFacts[] = {
    {"ESKARN_NAME", kScriptLanguageName},
    {"ESKARN_RELEASE", kScriptLanguageRelease},
    {"ESKARN_AUTHOR", kSystemAuthor},
    {"ESKARN_BUILD_DATE", kSystemBuildDate},
};

// Each field holds the builtin "name.field". Scripts see the order when they walk the table.
struct Library {
    const char* name;
    const char* fields[14];  // up to the first null
};

constexpr Library kLibraries[] = {
    {"string",
     {"len", "upper", "lower", "sub", "find", "match", "gmatch", "byte", "char", "format", "rep", "gsub"}},
    {"table", {"insert", "remove", "concat", "sort"}},
    {"math",
     {"floor", "ceil", "abs", "min", "max", "sin", "cos", "rad", "log", "sqrt", "random", "randomSeed",
      "randomseed"}},
    {"utf8", {"len", "offset"}},
    {"os", {"clock", "time"}},
    {"io", {"open", "popen"}},
};

constexpr const char* kBuiltinGlobals[] = {
    "assert", "pcall",          "load",           "loadstring", "loadFile", "loadfile", "runFile",
    "dofile", "collectGarbage", "collectgarbage", "pairs",      "ipairs",   "next",     "select",
    "len",    "gsub",           "random",         "toString",   "tostring", "toNumber", "tonumber",
    "typeOf", "type",           "hardware",       "delete",
};

constinit uint32_t gEsStartTicks = 0;

void bind(const char* name, const EsValue& value) {
    if (const EsRef<EsSymbol> symbol = es_intern(name)) es_set_global_variable(*symbol, value);
}

bool make_builtin(EsValue& out, const char* name) {
    const EsRef<EsSymbol> symbol = es_intern(name);
    return symbol && es_make_builtin_function_value(out, *symbol);
}

void bind_library(const Library& library) {
    EsValue table, builtin;
    if (!es_make_table(table)) return;
    for (const char* const* field = library.fields; *field; ++field) {
        char name[32];
        snprintf(name, sizeof name, "%s.%s", library.name, *field);
        if (!make_builtin(builtin, name) || !es_table_set_value_field(table, *field, builtin)) return;
    }
    if (ek::string_view(library.name) == "math" &&
        !es_table_set_value_field(table, "pi", es_make_float(kEsPi)))
        return;
    bind(library.name, table);
}

void bind_package() {
    EsValue package;
    if (es_make_table(package) && es_table_set_string_field(package, "path", "") &&
        es_table_set_string_field(package, "cpath", "")) {
        bind("package", package);
    }
}

}  // namespace

void es_register_globals() {
    gEsStartTicks = ek_platform_ticks();

    EsValue value;
    for (const Fact& fact : kFacts) {
        if (es_make_string(value, fact.text)) bind(fact.name, value);
    }
    if (float version; es_parse_float_literal(kScriptLanguageVersion, version))
        bind("ESKARN_VERSION", es_make_float(version));
    bind("math.pi", es_make_float(kEsPi));  // a dot is part of a name
    for (const Library& library : kLibraries) bind_library(library);
    bind_package();
    for (const char* name : kBuiltinGlobals) {
        if (make_builtin(value, name)) bind(name, value);
    }
}

uint32_t es_elapsed_ticks() {
    return ek_platform_ticks() - gEsStartTicks;
}
