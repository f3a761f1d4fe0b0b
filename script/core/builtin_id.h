// The builtins that the evaluators and executors recognise, whatever name a script keeps them under.
#pragma once

#include <stdint.h>

#include "runtime/ek/string_view.h"

namespace eskarn::script {

enum class BuiltinId : uint8_t {
    None,
    Assert,
    GetTimeMs,
    ToString,
    ToNumber,
    Error,
    Pcall,
    Load,
    Pairs,
    Ipairs,
    Next,
    Select,
    CollectGarbage,
    Len,
    StringLen,
    StringUpper,
    StringSub,
    StringFind,
    StringMatch,
    StringGmatch,
    StringByte,
    StringFormat,
    StringGsub,
    TableInsert,
    TableRemove,
    TableConcat,
    TableSort,
    MathFloor,
    MathCeil,
    MathAbs,
    MathMin,
    MathMax,
    MathSin,
    MathCos,
    MathRad,
    MathLog,
    MathSqrt,
    Utf8Len,
};

// The id of the builtin registered as `name` ("len", "math.floor"); None for any other name.
BuiltinId builtinIdFromName(ek::string_view name);

}  // namespace eskarn::script
