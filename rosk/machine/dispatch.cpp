// The machine's inner loop: it takes the shortcut of each step where that applies (`continue`), and otherwise
// has the instruction performed in full (`break`).
//
// No object with a destructor may be alive here across a call that can throw: see value_stack.h.
#include "rosk/machine/interpreter.h"
#include "rosk/operations.h"

namespace eskarn::ruby {
namespace {

// A frame's part of the value stack, held in registers between the instructions that need the real one.
struct Operands {
    RubyValue* const base;
    // Points just past the last operand, so top[-1] is the last one. While the loop runs it can be
    // newer than stack.top, which has to be set from it before other code uses the stack.
    RubyValue* top;

    bool isEmpty() const noexcept { return top == base; }
    // Builds the value in raw space with no check for room; executeFunction reserves one place per
    // instruction beforehand.
    void push(const RubyValue& value) noexcept { new (top++) RubyValue(value); }
    // The slot gets no destructor call and is later built over, so a moved-from value must own
    // nothing.
    RubyValue pop() noexcept { return ek::move(*--top); }

    // Replaces two integers by what the operation makes of them; false when the operands are anything else.
    template <typename Operation>
    bool combineIntegers(Operation operation) noexcept {
        if (top < base + 2 || !top[-2].isInteger() || !top[-1].isInteger()) return false;
        --top;
        // After --top the left operand is top[-1] and the right one top[0]: 7 and 3 under
        // subtraction leave 4. The result is built straight over the left integer, which has no
        // memory to release.
        new (top - 1) RubyValue(operation(top[-1].storage.integer, top[0].storage.integer));
        return true;
    }
};

}  // namespace

// Returns the place on the stack where the function's result lies.
[[gnu::always_inline]] inline RubyValue& RubyVM::Impl::runFrame(Frame& frame) {
    const CompiledFunction& function = frame.function;
    const Step* const steps = function.steps.data();
    RubyValue* const locals = frame.locals;
    Operands operands{frame.operands, stack.top};
    // The slot just below the first operand, so it is there even when the frame has no operands.
    const auto lastPopped = [&]() -> RubyValue& { return operands.base[-1]; };

    // Most comparisons are conditions, whose jump can be decided at once.
    size_t next = 0;
    const auto compare = [&](auto relation) {
        if (!operands.combineIntegers(relation)) return false;
        // Here next is already past the comparison. With a comparison at 5 and a JumpIfFalse to 12
        // at 6, false goes on at 12 and true at 7, and the jump is not dispatched on its own.
        // Before any other step the boolean stays on the stack.
        if (steps[next].kind == StepKind::JumpIfFalse)
            next = operands.pop().isTruthy() ? next + 1 : steps[next].operand;
        return true;
    };

    for (;;) {
        const size_t index = next++;
        const int32_t operand = steps[index].operand;
        switch (steps[index].kind) {
            case StepKind::Full: break;
            case StepKind::End: stack.top = operands.top; return lastPopped();
            case StepKind::Return:
                if (operands.isEmpty()) break;
                stack.top = operands.top;
                return operands.top[-1];

            case StepKind::PushConstant: operands.push(frame.program->constants[operand]); continue;
            case StepKind::LoadLocal:
                if (Frame::isUnassigned(locals[operand])) break;
                operands.push(locals[operand]);
                continue;
            case StepKind::LoadGlobal:
                if (!isDefined(function.globalSlotCache[index])) break;
                operands.push(globalValues[function.globalSlotCache[index]]);
                continue;
            case StepKind::AssignLocal:
                if (operands.isEmpty()) break;
                // The value leaves the stack here and ends up in lastPopped, as in the Pop step,
                // so ++next passes over the instruction that follows.
                lastPopped() = locals[operand] = operands.pop();
                ++next;
                continue;
            case StepKind::AssignGlobal:
                if (operands.isEmpty() || !isDefined(function.globalSlotCache[index])) break;
                lastPopped() = globalValues[function.globalSlotCache[index]] = operands.pop();
                ++next;
                continue;
            case StepKind::Pop:
                if (operands.isEmpty()) break;
                lastPopped() = operands.pop();
                continue;

            case StepKind::AddConstant:
                if (operands.isEmpty() || !operands.top[-1].isInteger()) break;
                // The operand is the addend itself, not an index into the constants. The sum is
                // made in place, and ++next passes over the following instruction, so one step
                // does the work of two.
                operands.top[-1].storage.integer = wrappingAdd(operands.top[-1].storage.integer, operand);
                ++next;
                continue;
            case StepKind::Add:
                if (operands.combineIntegers(wrappingAdd)) continue;
                break;
            case StepKind::Subtract:
                if (operands.combineIntegers(wrappingSubtract)) continue;
                break;
            case StepKind::Multiply:
                if (operands.combineIntegers(wrappingMultiply)) continue;
                break;
            case StepKind::Modulo:
                // A zero divisor is left to the full instruction. top[-1] can be read before the
                // operands are counted, because with none on the stack it is the lastPopped slot.
                if (operands.top[-1].isInteger() && operands.top[-1].storage.integer == 0) break;
                if (operands.combineIntegers(integerRemainder)) continue;
                break;
            case StepKind::Equal:
                if (compare([](long long a, long long b) { return a == b; })) continue;
                break;
            case StepKind::NotEqual:
                if (compare([](long long a, long long b) { return a != b; })) continue;
                break;
            case StepKind::Less:
                if (compare([](long long a, long long b) { return a < b; })) continue;
                break;
            case StepKind::LessEqual:
                if (compare([](long long a, long long b) { return a <= b; })) continue;
                break;
            case StepKind::Greater:
                if (compare([](long long a, long long b) { return a > b; })) continue;
                break;
            case StepKind::GreaterEqual:
                if (compare([](long long a, long long b) { return a >= b; })) continue;
                break;

            case StepKind::Jump:
                if (!operands.isEmpty()) break;
                next = operand;
                continue;
            case StepKind::JumpIfFalse:
                if (operands.isEmpty()) break;
                if (!operands.pop().isTruthy()) next = operand;
                continue;
            case StepKind::Call: {
                // f(a, b) has operand 2 and needs three values, as the callee lies below its
                // arguments at arguments[-1].
                if (operands.top - operands.base <= operand) break;
                const RubyValue* arguments = operands.top - operand;
                // callValue may run executeFunction, which lays out its frame from stack.top
                // upwards; with an old top it could build over these arguments.
                stack.top = operands.top;
                stack.replace(operand + size_t{1}, callValue(frame.program, arguments[-1], arguments, operand,
                                                             function.instructions[index].line));
                operands.top = stack.top;
                continue;
            }
        }
        // No shortcut applied. performInstruction works on the real stack, so top is handed over
        // and read back afterwards, and its result is the index to go on at.
        stack.top = operands.top;
        frame.index = index;
        next = performInstruction(frame);
        operands.top = stack.top;
    }
}

RubyValue RubyVM::Impl::executeFunction(const ProgramPtr& program, int functionIndex,
                                        const RubyValue* arguments, size_t count) {
    if (!program) fail("script function program is missing");
    if (!isIndexOf(functionIndex, program->functions))
        runtimeError(*program, 0, "function index is out of range");
    const CompiledFunction& function = program->functions[functionIndex];
    if (count != function.parameters.size()) failArgumentMismatch(*program, function, count);

    // No instruction adds more than one operand, so only a backward jump has to ask for room again.
    const ValueStack::Mark entry = stack.mark();
    const size_t ownValues = function.localNames.size() + Frame::kWorkingValues;
    if (!stack.reserve(ownValues + function.instructions.size())) runtimeError(*program, 0, "stack overflow");

    Frame frame{program, function, stack.top, stack.top + ownValues};
    RubyValue* value = frame.locals;
    // The arguments fill the first locals. The rest are marked unassigned below, which is what
    // LoadLocal tests for before it reads one.
    for (size_t i = 0; i < count; ++i) new (value++) RubyValue(arguments[i]);
    while (value != &frame.heldString()) new (value++) RubyValue(Frame::unassigned());
    // Must start as nil, which performAdd reads as no string being held aside.
    new (&frame.heldString()) RubyValue();
    new (&frame.lastPopped()) RubyValue();
    // Raised only now that the slots below it hold built values.
    stack.top = frame.operands;

    // The reference points into the stack, so the value is moved out before unwindTo gives up that
    // part.
    RubyValue result = ek::move(runFrame(frame));
    stack.unwindTo(entry);
    return result;
}

}  // namespace eskarn::ruby
