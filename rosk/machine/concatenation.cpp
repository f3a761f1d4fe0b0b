// The Add instruction, and how it builds a string in linear time.
//
// A string grows in place when nothing else refers to it. In `s = s + a` the variable still does, so it lets
// go just before it is overwritten anyway. In `s = s + a + b` it may not let go at the first Add, since b
// could read s or fail; so a long s is held aside while a + b is formed, and joined at the last Add.
#include "rosk/machine/interpreter.h"
#include "rosk/operations.h"
#include "rosk/text.h"
#include "runtime/ek/charconv.h"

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
    requireOperands(frame, 2);
    RubyValue& left = stack.top[-2];
    RubyValue& right = stack.top[-1];
    if (!left.isString()) return stack.replace(2, addValues(left, right, *frame.program, frame.line()));

    RubyValue& held = frame.heldString();
    if (held.isNil() && left.storage.string.size() >= kLongString) {
        const size_t last = lastAddOfChain(frame.function.instructions, frame.index);
        if (last != frame.index && frame.function.isAssignmentAt(last + 1)) {
            // The chain goes on with the text of the right operand in place of the sum.
            held = ek::move(left);
            frame.joinIndex = last;
            return stack.replace(2, textOf(right));
        }
    }
    if (!held.isNil() && frame.index == frame.joinIndex) {
        growString(frame, held, left.storage.string, right);
        left = ek::move(held);
    } else {
        growString(frame, left, {}, right);
    }
    stack.dropTo(&right);
}

// Appends `middle` and the text of `last`. When that fails, the variable about to be assigned is as it was.
void RubyVM::Impl::growString(const Frame& frame, RubyValue& head, ek::string_view middle, RubyValue& last) {
    if (!last.isString() && !last.isInteger()) last = textOf(last);

    ek::shared_string& text = head.storage.string;
    RubyValue* target = assignmentTarget(frame, frame.index + 1);
    const bool growsTarget = target && target->isString() && target->storage.string.data() == text.data();
    if (growsTarget) *target = frame.lastPopped() = RubyValue();

    const bool grown = last.isString() ? text.try_append(middle, last.storage.string)
                                       : text.try_append(middle, ek::digits_of(last.storage.integer).c_str());
    if (grown) return;
    if (growsTarget) *target = head;
    failStringMemory();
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
