// The Add instruction, and how it builds a string in linear time.
//
// A string grows in place when nothing else refers to it. In `s = s + a` the variable still does, so it lets
// go just before it is overwritten anyway. In `s = s + a + b` it may not let go at the first Add, since b
// could read s or fail; so a long s is held aside while a + b is formed, and joined at the last Add.
#include "rosk/machine/interpreter.h"
#include "rosk/operations.h"
#include "rosk/text.h"

namespace eskarn::ruby {
namespace {

constexpr size_t kLongString = 256;  // a shorter one is quicker to copy than to look ahead for

// How many operands an instruction of an expression takes to give one; negative for any other instruction.
long long operandsTaken(const Instruction& instruction) {
    switch (instruction.op) {
        case OpCode::PushConstant:
        case OpCode::LoadName: return 0;
        case OpCode::Negate:
        case OpCode::Not: return 1;
        case OpCode::Call: return instruction.a + 1LL;
        case OpCode::MakeArray: return instruction.a;
        case OpCode::Index: return 2;
        default: return instruction.op >= OpCode::Add && instruction.op <= OpCode::Or ? 2 : -1;
    }
}

// The last Add of the chain `... + a + b + c` that the Add at `first` belongs to.
size_t lastAddOfChain(const ek::vector<Instruction>& code, size_t first) {
    size_t last = first;
    long long above = 0;  // operands that lie on top of the chain's sum
    for (size_t index = first + 1; index < code.size(); ++index) {
        const long long taken = operandsTaken(code[index]);
        if (code[index].op == OpCode::Add && above == 1) {
            last = index;
            above = 0;
        } else if (taken >= 0 && taken <= above) {
            above += 1 - taken;
        } else {
            break;
        }
    }
    return last;
}

}  // namespace

void RubyVM::Impl::performAdd(Frame& frame) {
    const RubyValue* pair = requireOperands(frame, 2);
    if (!pair[0].isString())
        return stack.replace(2, addValues(pair[0], pair[1], *frame.program, frame.line()));

    RubyValue& held = frame.heldString();
    if (held.isNil() && pair[0].storage.string.size() >= kLongString) {
        const size_t last = lastAddOfChain(frame.function.instructions, frame.index);
        if (last != frame.index && frame.function.isAssignmentAt(last + 1))
            return holdLeftString(frame, last);
    } else if (!held.isNil() && frame.index == frame.joinIndex) {
        RubyValue* operands = stack.top - 2;
        operands[1] = addValues(operands[0], operands[1], *frame.program, frame.line());
        operands[0] = ek::move(held);
    }
    appendToLeftString(frame);
}

// The chain goes on with the text of the right operand in place of the sum.
void RubyVM::Impl::holdLeftString(Frame& frame, size_t joinIndex) {
    frame.heldString() = stack.top[-2];
    frame.joinIndex = joinIndex;
    stack.replace(2, textOf(stack.top[-1]));
}

void RubyVM::Impl::appendToLeftString(const Frame& frame) {
    RubyValue& left = stack.top[-2];
    RubyValue& right = stack.top[-1];
    if (!right.isString()) right = textOf(right);

    RubyValue* target = assignmentTarget(frame, frame.index + 1);
    const bool extendsTarget =
        target && target->isString() && target->storage.string.data() == left.storage.string.data();
    if (extendsTarget) *target = frame.lastPopped() = RubyValue();
    if (!left.storage.string.try_append(right.storage.string.view())) {
        if (extendsTarget) *target = left;
        failStringMemory();
    }
    stack.dropTo(&right);
}

// The variable that the instruction at `index` assigns, or null when it is no assignment or has not run yet.
RubyValue* RubyVM::Impl::assignmentTarget(const Frame& frame, size_t index) {
    if (!frame.function.isAssignmentAt(index)) return nullptr;
    const int32_t local = frame.function.instructionLocalSlots[index];
    if (local != kNoLocalSlot) return &frame.locals[local];
    const size_t global = frame.function.globalSlotCache[index];
    return isDefined(global) ? &globalValues[global] : nullptr;
}

}  // namespace eskarn::ruby
