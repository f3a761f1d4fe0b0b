// Finding and calling builtins by name.
#pragma once

#include "kernel/script/builtins/builtin.h"
#include "kernel/script/variables.h"

inline constexpr float kEsPi = 3.1415927f;

struct EsBuiltin {
    ek::string_view name;
    EsBuiltinBody* body;
};

// Ignores letter case. Null when there is no such builtin.
const EsBuiltin* es_find_builtin(ek::string_view name);

// `name` must be that of a builtin.
inline bool es_call_builtin(const EsLineContext& context, const EsSymbol& name, EsValues args,
                            EsValue& result) {
    EsCall call{context, name.name.c_str(), args, result};
    return name.builtin->body(call);
}
