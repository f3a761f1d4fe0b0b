// The bodies of EskarnScript's builtins. library.cpp binds them to their names.
//
// A builtin that is misused throws a fixed text that shows the call form, before it has changed anything.
#pragma once

#include "runtime/ek/chrono.h"
#include "runtime/ek/random.h"
#include "script/builtins/pattern_cache.h"
#include "script/builtins/results.h"
#include "script/core/interpreter.h"

namespace eskarn::script {

// What the library remembers between calls.
struct BuiltinState {
    static constexpr uint32_t kRandomSeed = 0x75432777;

    ek::mt19937 randomGenerator{kRandomSeed};
    uint64_t clockStartTick = ek::chrono::detail::next_clock_tick();
    PatternCache patterns;
};

using Builtin = Variable(EskarnScript& vm, Arguments args);

// basic.cpp
Builtin printFunction, toStringFunction, toNumberFunction, typeOfFunction, collectGarbageFunction;
// control.cpp
Builtin assertFunction, errorFunction, pcallFunction, killFunction, loadScriptChunk, loadFileFunction,
    runFileFunction;
// collections.cpp
Builtin arrayFunction, lenFunction, pushFunction, popFunction, reserveFunction, getFunction, setFunction,
    clearFunction, eraseFunction, containsFunction, keysFunction, valuesFunction;
// iteration.cpp
Builtin pairsFunction, ipairsFunction, nextFunction, selectFunction;
// sequences.cpp
Builtin insertFunction, removeFunction, concatFunction, sortFunction;
// strings.cpp
Builtin stringLenFunction, upperFunction, lowerFunction, subFunction, byteFunction, charFunction, repFunction,
    utf8LenFunction, utf8OffsetFunction;
// search.cpp, substitute.cpp, format.cpp
Builtin findFunction, matchFunction, gmatchFunction, gsubFunction, formatFunction;
// math.cpp
Builtin floorFunction, ceilFunction, absFunction, minFunction, maxFunction, sinFunction, cosFunction,
    radFunction, logFunction, sqrtFunction, randomFunction, randomSeedFunction;
// clock.cpp
Builtin getTimeMsFunction, clockFunction, timeFunction;
// files.cpp
Builtin openFileFunction;

// The streaming forms of string.byte and string.gmatch.
StreamOpener openByteStream, openMatchStream;

inline void require(bool holds, const char* message) {
    if (!holds) fail(message);
}

inline bool countBetween(Arguments args, size_t least, size_t most) {
    return args.size() >= least && args.size() <= most;
}

// args[index] as a position or count (toIntClamped), or `fallback` when the call stops short of it.
inline int positionArgument(Arguments args, size_t index, int fallback) {
    return index < args.size() ? toIntClamped(args[index]) : fallback;
}

// args[index] as text, or nothing when the call stops short of it. A nil that was passed reads "not".
inline ek::string textArgument(Arguments args, size_t index) {
    return index < args.size() ? args[index].toString() : ek::string();
}

}  // namespace eskarn::script
