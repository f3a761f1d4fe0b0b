// The shortcuts that the machine tries before it performs an instruction in full.
//
// Step i stands for instruction i, so jump targets and source lines need no translation. A step covers only
// the common case, with its operand checked beforehand; everything else, every error included, is left to the
// full instruction.
#pragma once

#include <stdint.h>

#include "runtime/ek/vector.h"

namespace eskarn::ruby {

struct CompiledFunction;
struct Program;

enum class StepKind : uint8_t {
    Full,  // no shortcut
    End,   // stands behind the last instruction
    PushConstant,
    LoadLocal,
    LoadGlobal,
    AssignLocal,  // StoreName and the Pop behind it
    AssignGlobal,
    Pop,
    AddConstant,  // PushConstant of a small integer, and the Add or Subtract behind it
    Add,          // the operators: on two integers
    Subtract,
    Multiply,
    Modulo,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Jump,
    JumpIfFalse,
    Call,
    Return,
};

struct Step {
    StepKind kind;
    int32_t operand = 0;
};

// One step for each instruction, then End. The function's local slots must have been assigned.
ek::vector<Step> planSteps(const CompiledFunction& function, const Program& program);

}  // namespace eskarn::ruby
