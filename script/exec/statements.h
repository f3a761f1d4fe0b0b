// The statements that mean the same in every executor. The caller has made the line current, and asks
// afterwards whether a soft error is unwinding.
#pragma once

#include "script/exec/executors.h"

namespace eskarn::script {

// An assignment, or an expression evaluated for its effect.
void executeStatement(EskarnScript& vm, const ParsedScriptLine& line, Variable& value);

struct FunctionBody {
    const SharedProgram& program;
    uint32_t chunk;  // or ScriptCallable::kNoChunk
    size_t startLine;
    size_t endLine;
};

void declareFunction(EskarnScript& vm, const ParsedScriptLine& line, const FunctionBody& body,
                     const ScriptOrigin& origin);

// Declares the function at line `index` without a chunk, and returns the line after its `end`.
size_t declareWalkedFunction(EskarnScript& vm, const SharedProgram& program, size_t index);

// Evaluates the conditions of the `if` chain at `head`, up to the first that holds. kNoLine when none does.
size_t findTakenBranch(EskarnScript& vm, const ek::vector<ParsedScriptLine>& lines, size_t head);

// The line that closes the block opened by `head`.
size_t findMatchingEnd(const ParsedScriptLine& head);

}  // namespace eskarn::script
