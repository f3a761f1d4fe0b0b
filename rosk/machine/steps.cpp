// Chooses the shortcut for each instruction. One with a bad operand gets none, and fails when it is reached.
#include "rosk/machine/steps.h"

#include "rosk/program.h"

namespace eskarn::ruby {
namespace {

Step planConstant(const CompiledFunction& function, const Program& program, size_t index) {
    const int32_t constant = function.instructions[index].a;
    if (!isIndexOf(constant, program.constants)) return {StepKind::Full};

    const RubyValue& value = program.constants[constant];
    const bool isSmall = value.isInteger() && value.asInteger() >= 0 && value.asInteger() <= INT32_MAX;
    if (isSmall && index + 1 < function.instructions.size()) {
        const auto amount = static_cast<int32_t>(value.asInteger());
        if (function.instructions[index + 1].op == OpCode::Add) return {StepKind::AddConstant, amount};
        if (function.instructions[index + 1].op == OpCode::Subtract) return {StepKind::AddConstant, -amount};
    }
    return {StepKind::PushConstant, constant};
}

Step planStep(const CompiledFunction& function, const Program& program, size_t index) {
    const ek::vector<Instruction>& code = function.instructions;
    const int32_t a = code[index].a;
    const int32_t slot = function.instructionLocalSlots[index];
    const bool isLocal = slot != kNoLocalSlot;
    const auto when = [](bool isSound, Step step) { return isSound ? step : Step{StepKind::Full}; };

    switch (code[index].op) {
        case OpCode::PushConstant: return planConstant(function, program, index);
        case OpCode::LoadName: return {isLocal ? StepKind::LoadLocal : StepKind::LoadGlobal, slot};
        case OpCode::StoreName:
            return when(function.isAssignmentAt(index),
                        {isLocal ? StepKind::AssignLocal : StepKind::AssignGlobal, slot});
        case OpCode::Pop: return {StepKind::Pop};
        case OpCode::Add: return {StepKind::Add};
        case OpCode::Subtract: return {StepKind::Subtract};
        case OpCode::Multiply: return {StepKind::Multiply};
        case OpCode::Modulo: return {StepKind::Modulo};
        case OpCode::Equal: return {StepKind::Equal};
        case OpCode::NotEqual: return {StepKind::NotEqual};
        case OpCode::Less: return {StepKind::Less};
        case OpCode::LessEqual: return {StepKind::LessEqual};
        case OpCode::Greater: return {StepKind::Greater};
        case OpCode::GreaterEqual: return {StepKind::GreaterEqual};
        case OpCode::Jump: return when(function.isJumpTarget(a), {StepKind::Jump, a});
        case OpCode::JumpIfFalse:
            return when(function.isJumpTarget(a) && static_cast<size_t>(a) > index,
                        {StepKind::JumpIfFalse, a});
        case OpCode::Call: return when(a >= 0, {StepKind::Call, a});
        case OpCode::Return: return {StepKind::Return};
        default: return {StepKind::Full};
    }
}

}  // namespace

ek::vector<Step> planSteps(const CompiledFunction& function, const Program& program) {
    ek::vector<Step> steps;
    steps.reserve(function.instructions.size() + 1);
    for (size_t index = 0; index < function.instructions.size(); ++index) {
        steps.push_back(planStep(function, program, index));
    }
    steps.push_back({StepKind::End});
    return steps;
}

}  // namespace eskarn::ruby
