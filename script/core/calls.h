// Fast bodies: functions so small that a call evaluates their expressions and runs no statement.
//
// Such a call pushes no scope and copies no argument. It also leaves the error context alone, so a failure
// inside it is reported for the caller's line.
#pragma once

#include "script/core/interpreter.h"

namespace eskarn::script {

// Recognises the shape of a newly declared function's body.
void prepareFastCallableBody(ScriptCallable& callable);

// Whether `callee` has a fast body that returns one compiled value, which the scalar evaluator may settle.
inline bool hasScalarFastBody(const Variable& callee) {
    if (!callee.isFunction()) return false;
    const ParsedScriptLine* returnLine = callee.asFunction().fastReturnLine;
    return returnLine && returnLine->returnExprs.size() == 1;
}

Variable invokeFastBody(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments,
                        bool& settledAsScalar);

}  // namespace eskarn::script
