// Calls a very simple function by evaluating its expression tree: no frame, no locals, no operands.
//
// The nodes use the machine's own operations, in its order and with its lines, so results and messages agree.
#include "rosk/machine/interpreter.h"
#include "rosk/operations.h"

namespace eskarn::ruby {

class RubyVM::Impl::FastCall {
public:
    const Impl& machine;
    const Program& program;
    const CompiledFunction& function;
    const RubyValue* arguments;

    RubyValue evaluate(int index) const {
        const FastNode& node = nodeAt(index);
        switch (node.kind) {
            case FastNodeKind::Value: return leaf(node);
            case FastNodeKind::MakeArray: return evaluateArray(node);
            case FastNodeKind::Negate:
            case FastNodeKind::Not: return evaluateUnary(node);
            default: return evaluateBinary(node);
        }
    }

private:
    static OpCode operatorOf(const FastNode& node) {
        return static_cast<OpCode>(static_cast<int>(node.kind) + kFastKindToOpCode);
    }

    const FastNode& nodeAt(int index) const {
        if (!isIndexOf(index, function.fastNodes))
            runtimeError(program, 0, "fast callable node is out of range");
        return function.fastNodes[index];
    }

    // Detection admits only parameters as locals, and every caller has checked the argument count.
    const RubyValue& leaf(const FastNode& node) const {
        if (node.operandKind == FastOperandKind::Local) return arguments[node.operand];
        if (node.operandKind == FastOperandKind::Global) {
            const ek::shared_string* name = getStringConstantPtr(program, node.operand);
            if (!name) runtimeError(program, node.line, "global name constant is invalid");
            return machine.readGlobal(*name, node.cachedGlobalSlot, program, node.line);
        }
        return requireConstant(program, node.operand, node.line);
    }

    // Two leaves need no temporaries. The cases that do are kept apart, since each registers an exception
    // frame.
    RubyValue evaluateBinary(const FastNode& node) const {
        const FastNode& left = nodeAt(node.left);
        const FastNode& right = nodeAt(node.right);
        if (left.kind != FastNodeKind::Value || right.kind != FastNodeKind::Value)
            return evaluateSubtrees(node);
        const RubyValue& leftValue = leaf(left);
        return applyBinary(operatorOf(node), leftValue, leaf(right), program, node.line);
    }

    [[gnu::noinline]] RubyValue evaluateSubtrees(const FastNode& node) const {
        const RubyValue left = evaluate(node.left);
        return applyBinary(operatorOf(node), left, evaluate(node.right), program, node.line);
    }

    [[gnu::noinline]] RubyValue evaluateUnary(const FastNode& node) const {
        return applyUnary(operatorOf(node), evaluate(node.left), program, node.line);
    }

    [[gnu::noinline]] RubyValue evaluateArray(const FastNode& node) const {
        RubyValue::Array elements;
        elements.reserve(node.elements.size());
        for (int32_t element : node.elements) elements.push_back(evaluate(element));
        return elements;
    }
};

RubyValue RubyVM::Impl::evaluateFastNode(const ProgramPtr& program, const CompiledFunction& function,
                                         int node, const RubyValue* arguments) {
    return FastCall{*this, *program, function, arguments}.evaluate(node);
}

RubyValue RubyVM::Impl::executeFastFunction(const ProgramPtr& program, const CompiledFunction& function,
                                            const RubyValue* arguments, size_t count) {
    if (count != function.parameters.size()) failArgumentMismatch(*program, function, count);
    if (function.fastMode == FastMode::Guarded) {
        const bool refused =
            evaluateFastNode(program, function, function.fastGuardNode, arguments).isTruthy();
        if (refused) raiseGuardMessage(program, function);
    }
    return evaluateFastNode(program, function, function.fastResultNode, arguments);
}

// Calls the global `error`, even past a parameter of that name. It returns if a script has made it do so.
[[gnu::noinline]] void RubyVM::Impl::raiseGuardMessage(const ProgramPtr& program,
                                                       const CompiledFunction& function) {
    RubyValue error;
    if (!getGlobal("error", error)) runtimeError(*program, 0, "undefined variable or function 'error'");
    const RubyValue message = function.fastGuardMessage;
    callValue(program, error, &message, 1, 0);
}

}  // namespace eskarn::ruby
