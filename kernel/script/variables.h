// Names and what they are bound to.
//
// Scope is dynamic: a function sees the locals of whoever called it. So a name can have only one visible
// binding at a time, and its symbol points straight at it; entering and leaving a frame keeps that pointer
// right, and reading a variable never searches.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/value.h"

struct EsBuiltin;
struct EsSymbol;

struct EsLocal {
    EsSymbol* symbol;  // kept alive by the function whose frame this is
    EsValue value;
    size_t hidden;  // the symbol's previous `local`
};

// The locals of all frames, innermost last.
extern constinit ek::vector<EsLocal> gEsLocals;

// One record for each distinct name in use. Names are case-sensitive.
struct EsSymbol : EsRecord {
    EsValue name;
    const EsBuiltin* builtin = nullptr;  // what the name means when no variable has it
    size_t local = 0;                    // place in `gEsLocals` plus one, or 0
    bool has_global = false;
    EsValue global;
    EsSymbol* next_in_bucket = nullptr;

    ~EsSymbol();

    // The nearest variable of this name, or null. The pointer lasts until a local is created.
    EsValue* variable() { return local ? &gEsLocals[local - 1].value : has_global ? &global : nullptr; }
};

// Empty when the heap is exhausted.
EsRef<EsSymbol> es_intern(ek::string_view name);

// `Local` stands for both "local" and "native". Outside every function it is the same as `Nearest`.
enum class EsScope { Nearest, Local };

// Globals are never removed.
void es_set_global_variable(EsSymbol& symbol, EsValue value);

// Assigns to the nearest variable, or makes a global when there is none.
inline void es_set_variable(EsSymbol& symbol, EsValue value) {
    if (EsValue* variable = symbol.variable()) {
        *variable = ek::move(value);
    } else {
        es_set_global_variable(symbol, ek::move(value));
    }
}

// Creates or overwrites a variable of the innermost frame. Fails when the heap is exhausted.
bool es_set_local_variable(EsSymbol& symbol, EsValue value);

// Reports its failure.
bool es_set_scoped_variable(const EsLineContext& context, EsScope scope, EsSymbol& symbol, EsValue value);

// The innermost frame, for as long as it exists: one for each running call and one for a decay turn.
class EsLocalFrame {
public:
    EsLocalFrame();
    ~EsLocalFrame();
    EsLocalFrame(const EsLocalFrame&) = delete;

    // What "..." reads, also in the functions that this one calls. The values must outlive the frame.
    void set_varargs(EsValues values);

    // Moves the frame's variables to a list, or back from it.
    bool save(ek::vector<EsLocal>& saved);
    bool restore(ek::vector<EsLocal>& saved);

private:
    friend bool es_set_local_variable(EsSymbol&, EsValue);
    friend const EsValues* es_current_varargs();

    EsLocalFrame* outer_;
    size_t first_local_;
    EsValues own_varargs_;
    const EsValues* varargs_;
};

// Null when no running function was declared with "...".
const EsValues* es_current_varargs();
