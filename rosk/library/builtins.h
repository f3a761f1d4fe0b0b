// The builtin functions. bindings.cpp names them and checks their argument counts before they run.
#pragma once

#include "rosk/arguments.h"
#include "rosk/errors.h"
#include "rosk/vm.h"

namespace eskarn::ruby {

// One call of a builtin, with the argument checks under that builtin's name.
struct BuiltinCall {
    RubyVM& vm;
    const char* name;
    const Arguments& args;

    bool has(size_t index) const { return index < args.size(); }
    ek::string_view string(size_t index) const { return requireStringArgument(name, args, index).view(); }
    long long integer(size_t index) const { return requireIntegerArgument(name, args, index); }
    long long position(size_t index) const {
        return requireIntegerArgument(name, args, index, IntegerReading::Position);
    }
    double number(size_t index) const { return requireNumericArgument(name, args, index); }
    RubyValue::Array& array(size_t index) const { return requireArrayArgument(name, args, index); }
};

using Builtin = RubyValue(const BuiltinCall& call);

inline RubyValue countValue(size_t count) {
    return static_cast<long long>(count);
}

// basics.cpp
Builtin builtinPuts, builtinPrint, builtinLen, builtinTimeMs, builtinToS, builtinToNumber,
    builtinCollectGarbage, builtinLoad;

// tables.cpp, sorting.cpp
Builtin builtinMapNew, builtinKeys, builtinTableInsert, builtinTableRemove, builtinTableSort,
    builtinTableConcat;

// mathematics.cpp
Builtin builtinMathFloor, builtinMathCeil, builtinMathAbs, builtinMathMin, builtinMathMax, builtinMathSin,
    builtinMathCos, builtinMathRad, builtinMathLog, builtinMathSqrt;

// strings.cpp
Builtin builtinStringUpper, builtinStringSub, builtinStringByte, builtinStringFormat, builtinUtf8Len;

// searches.cpp
Builtin builtinStringFind, builtinStringMatch, builtinStringGmatch, builtinStringGsub;

}  // namespace eskarn::ruby
