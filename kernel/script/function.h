// Function values, and the one way to call them.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/source.h"
#include "kernel/script/value.h"
#include "runtime/base/program_api.h"

enum class EsFunctionKind : uint8_t { Script, Builtin, Native };

// Code inside a program. All callbacks are on one list, so that they can be withdrawn when it is overwritten.
struct EsNativeCallback : EsRecord {
    EsNativeFunction code = nullptr;
    EsNativeCallback* next = nullptr;

    EsNativeCallback();
    ~EsNativeCallback();
};

struct EsFunction : EsHolder {
    EsFunctionKind kind = EsFunctionKind::Script;
    EsRef<EsSymbol> name;  // of a builtin: as the script spelled it

    // Script functions.
    bool is_chunk = false;  // made from text by `load` or `loadfile`
    bool is_decay = false;
    bool is_vararg = false;
    ek::vector<EsRef<EsSymbol>> parameters;
    EsRef<EsSource> source;  // keeps `body` alive
    EsBlock body;

    // Builtins: the string or io handle that a method was taken from, or nil.
    EsValue receiver;

    EsRef<EsNativeCallback> callback;
};

inline EsFunction& EsValue::function() const {
    return *static_cast<EsFunction*>(holder());
}

// These fail when the heap is exhausted. The last two need the name of a builtin.
bool es_make_function(EsValue& out, EsFunctionKind kind, EsSymbol& name);
bool es_make_builtin_function_value(EsValue& out, EsSymbol& name);
bool es_make_bound_builtin_function_value(EsValue& out, EsSymbol& name, EsValue receiver);

// Whether `name(...)` reaches the builtin of that name rather than a variable.
inline bool es_call_means_builtin(EsSymbol& name) {
    if (!name.builtin) return false;
    const EsValue* variable = name.variable();
    // The library table called "table" must not hide the builtin that makes tables.
    return !variable || (variable->is_table() && name.name.text() == "table");
}

// The caller keeps `callee` and `args` alive during the call. `result` is nil on entry.
bool es_call_value(const EsLineContext& context, const EsValue& callee, EsValues args, EsValue& result);

// Binds a script function's own name and its parameters in the innermost frame.
bool es_bind_parameters(const EsLineContext& context, const EsValue& callee, EsValues args);

bool es_call_native(const EsLineContext& context, const EsFunction& function, EsValues args, EsValue& result);
