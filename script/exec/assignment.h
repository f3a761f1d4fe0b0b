// Assignment statements.
#pragma once

#include "script/core/interpreter.h"

namespace eskarn::script {

// Any assignment. `result` becomes the statement's value, which is 0 for all but the most general form.
void executeAssignment(EskarnScript& vm, const ParsedScriptLine& line, Variable& result);

// The bytecode executor's form for a line that isSimpleAssignment(). A compound operator with a scalar
// operand uses the scalar evaluator's precision here.
void executeSimpleAssignment(EskarnScript& vm, const ParsedScriptLine& line);

// Follows every key but the last. With `create`, a missing step becomes a container that suits the next key.
// The result lies inside `root`, and lasts until a container on the way changes size.
Variable& walkToLastContainer(EskarnScript& vm, Variable& root, Arguments keys, bool create);

}  // namespace eskarn::script
