// The two executors of whole blocks.
//
// Programs, and the functions they declare, run as bytecode chunks. Functions declared during a turn of a
// decay function have no chunk, and their lines are walked. Both leave in `value` what the block returned, or
// else the value of its last statement, and both give the scheduled decay function a turn between statements.
#pragma once

#include "script/core/calls.h"

namespace eskarn::script {

using SharedProgram = ek::shared_ptr<BytecodeProgram>;

BlockSignal executeBytecodeChunk(EskarnScript& vm, const SharedProgram& program, size_t chunk,
                                 Variable& value);

// Runs from line `index` up to `end` or a line that closes the block, and leaves `index` where it stopped.
BlockSignal executeParsedBlock(EskarnScript& vm, const SharedProgram& program, size_t& index, size_t end,
                               Variable& value);

}  // namespace eskarn::script
