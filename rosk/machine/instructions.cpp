// What each instruction does, in full and with every check that a damaged image calls for.
#include "rosk/containers.h"
#include "rosk/machine/interpreter.h"
#include "rosk/operations.h"

namespace eskarn::ruby {
namespace {

const ek::shared_string& nameOperand(const Frame& frame) {
    return requireStringConstant(*frame.program, frame.instruction().a, frame.line());
}

}  // namespace

// Returns the index of the instruction that comes next.
size_t RubyVM::Impl::performInstruction(Frame& frame) {
    const Program& program = *frame.program;
    const auto [op, a, b, line] = frame.instruction();
    switch (op) {
        case OpCode::PushConstant: stack.push(requireConstant(program, a, line)); break;
        case OpCode::LoadName: loadName(frame); break;
        case OpCode::StoreName: storeName(frame); break;
        case OpCode::Pop: frame.lastPopped() = popStack(frame); break;
        case OpCode::Add: performAdd(frame); break;
        case OpCode::Negate:
        case OpCode::Not: stack.replace(1, applyUnary(op, *requireOperands(frame, 1), program, line)); break;
        case OpCode::Subtract:
        case OpCode::Multiply:
        case OpCode::Divide:
        case OpCode::Modulo:
        case OpCode::Equal:
        case OpCode::NotEqual:
        case OpCode::Less:
        case OpCode::LessEqual:
        case OpCode::Greater:
        case OpCode::GreaterEqual:
        case OpCode::And:
        case OpCode::Or:
        case OpCode::Index: {
            const RubyValue* pair = requireOperands(frame, 2);
            stack.replace(2, applyBinary(op, pair[0], pair[1], program, line));
            break;
        }
        case OpCode::Jump: return jumpTarget(frame, "jump target is out of range");
        case OpCode::JumpIfFalse:
            if (popStack(frame).isTruthy()) break;
            return jumpTarget(frame, "conditional jump target is out of range");
        case OpCode::Call: performCall(frame); break;
        case OpCode::DefineFunction: defineFunction(frame); break;
        case OpCode::Return:
            frame.lastPopped() = operandCount(frame) > 0 ? stack.pop() : RubyValue();
            return frame.function.instructions.size();
        case OpCode::MakeArray: makeArray(frame); break;
    }
    return frame.index + 1;
}

// The topmost `count` operands, left where they are.
const RubyValue* RubyVM::Impl::requireOperands(const Frame& frame, size_t count) const {
    if (operandCount(frame) < count) frame.raise("stack underflow");
    return stack.top - count;
}

RubyValue RubyVM::Impl::popStack(const Frame& frame) {
    requireOperands(frame, 1);
    return stack.pop();
}

// A local that this call has not assigned yet reads the global of the same name.
void RubyVM::Impl::loadName(const Frame& frame) {
    const int32_t slot = frame.function.instructionLocalSlots[frame.index];
    if (slot != kNoLocalSlot && !Frame::isUnassigned(frame.locals[slot]))
        return stack.push(frame.locals[slot]);
    size_t& cachedSlot = frame.function.globalSlotCache[frame.index];
    stack.push(readGlobal(nameOperand(frame), cachedSlot, *frame.program, frame.line()));
}

void RubyVM::Impl::storeName(const Frame& frame) {
    if (operandCount(frame) == 0) frame.raise("assignment requires a value");
    const RubyValue& value = stack.top[-1];
    const int32_t slot = frame.function.instructionLocalSlots[frame.index];
    if (slot == kNoLocalSlot) {
        return writeGlobal(nameOperand(frame), frame.function.globalSlotCache[frame.index], value);
    }
    if (!isIndexOf(slot, frame.function.localNames)) frame.raise("local slot is out of range");
    frame.locals[slot] = value;
}

size_t RubyVM::Impl::jumpTarget(const Frame& frame, const char* rangeMessage) const {
    const int32_t target = frame.instruction().a;
    if (!frame.function.isJumpTarget(target)) frame.raise(rangeMessage);
    // Compiled code jumps with no operands pending. A damaged image can pile them up in a loop.
    if (stack.room() < frame.function.instructions.size() - target) frame.raise("stack overflow");
    return target;
}

void RubyVM::Impl::performCall(const Frame& frame) {
    if (frame.instruction().a < 0) frame.raise("argument count is invalid");
    const size_t count = frame.instruction().a;
    if (operandCount(frame) <= count) frame.raise("call stack is incomplete");
    const RubyValue* arguments = stack.top - count;
    stack.replace(count + 1, callValue(frame.program, arguments[-1], arguments, count, frame.line()));
}

[[gnu::noinline]] void RubyVM::Impl::defineFunction(const Frame& frame) {
    const ek::shared_string& name = nameOperand(frame);
    const RubyValue function =
        makeFunctionValue(makeScriptFunction(name.view(), frame.instruction().b, frame.program));
    writeGlobal(name, frame.function.globalSlotCache[frame.index], function);
}

[[gnu::noinline]] void RubyVM::Impl::makeArray(const Frame& frame) {
    if (frame.instruction().a < 0) frame.raise("array element count is invalid");
    const size_t count = frame.instruction().a;
    if (operandCount(frame) < count) frame.raise("array literal is missing values");
    stack.replace(count, RubyValue::Array(stack.top - count, stack.top));
}

}  // namespace eskarn::ruby
