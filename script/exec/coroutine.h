// A started decay function: its own execution context, and its position as a stack of frames, so that it can
// stop after any statement and go on in the next turn.
#pragma once

#include "script/exec/loop_heads.h"

namespace eskarn::script {

enum class CoroutineFrameKind : uint8_t { Block, While, Repeat, NumericFor, GenericFor };

// A Block frame owns a block scope; a `for` frame owns the loop's scope.
struct CoroutineFrame {
    CoroutineFrameKind kind = CoroutineFrameKind::Block;
    size_t nextLine = 0;  // of a block
    size_t loopLine = 0;  // a loop's head
    size_t endLine = 0;   // the line after the block or the loop's body

    LoopCounter counter;

    // A generic `for` takes all its rows when it starts, one after the other in `rows`.
    ek::vector<Symbol*> loopNames;
    ek::vector<Variable> rows;
    size_t nextRowStart = 0;
};

struct CoroutineState {
    Variable callable;
    ek::vector<Variable> arguments;
    ExecutionContext context{ScopeLane::Decay};
    ek::vector<CoroutineFrame> frames;  // the innermost last; none before the first turn
};

// Runs up to and including the next statement, while the interpreter holds the state's context. Heads,
// conditions and closing lines are no statements. Returns true when the function has finished.
bool executeCoroutineTurn(EskarnScript& vm, CoroutineState& state);

}  // namespace eskarn::script
