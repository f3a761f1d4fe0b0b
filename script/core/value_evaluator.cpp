// The value evaluator; fast_evaluator.h has the rules.
//
// Each kind of node that holds values while it evaluates others has a function of its own, kept out of line,
// so that the dispatch does not pay for an unwinding frame.
#include "script/core/calls.h"
#include "script/core/fast_evaluator.h"

namespace eskarn::script {
namespace {

// Any callee that does not run as a chunk: this frame holds it.
[[gnu::noinline]] Variable invokeHeldCallable(EskarnScript& vm, Variable callee, Arguments arguments) {
    return vm.invokeCallableFast(callee, arguments);
}

}  // namespace

[[gnu::noinline]] Variable FastEvaluator::valueOfLeaves(const FastExprNode& node) {
    const FastScalarValue result = hasHandedOn() ? FastScalarValue() : combineLeaves(node);
    return result.refused() ? valueBinary(node) : fastScalarToVariable(result);
}

Variable FastEvaluator::valueOther(const FastExprNode& node) {
    checkStackRoom();
    return node.kind == FastExprNodeKind::Index ? valueIndex(node) : valueUnaryOrLogical(node);
}

[[gnu::noinline]] Variable FastEvaluator::valueUnaryOrLogical(const FastExprNode& node) {
    if (node.continuesChain) return valueChain(node);
    Variable first = evaluateFastExpressionNode(node.left());
    if (node.isOperator()) return valueLogicalStep(node, ek::move(first));
    if (aborted()) return {};
    switch (node.kind) {
        case FastExprNodeKind::Negate: return negateVariable(first);
        case FastExprNodeKind::Not: return Variable(!isTruthy(first));
        default: return Variable(arrayLength(first));
    }
}

[[gnu::noinline]] Variable FastEvaluator::valueBinary(const FastExprNode& node) {
    checkStackRoom();
    if (node.continuesChain) return valueChain(node);
    return valueBinaryStep(node, evaluateFastExpressionNode(node.left()));
}

[[gnu::noinline]] Variable FastEvaluator::valueChain(const FastExprNode& top) {
    return foldChain(
        top, [this](const FastExprNode& lowest) { return freshValue(lowest); },
        [this](const FastExprNode& node, Variable left) {
            return node.kind == FastExprNodeKind::Binary ? valueBinaryStep(node, ek::move(left))
                                                         : valueLogicalStep(node, ek::move(left));
        });
}

// The rest of an operator once its left operand is known. A scalar left operand owns nothing, so it can
// wait for the right one without an unwinding frame.
[[gnu::always_inline]] inline Variable FastEvaluator::valueBinaryStep(const FastExprNode& node,
                                                                      Variable left) {
    if (aborted()) return {};
    const FastScalarValue a = tryFastScalarFromVariable(left);
    if (a.refused()) return finishBinary(node, ek::move(left));
    left = Variable();
    Variable right = operandValue(node.right());
    const FastScalarValue result = combineInts(node.op, a, tryFastScalarFromVariable(right));
    return result.refused() ? combineValues(node, fastScalarToVariable(a), ek::move(right))
                            : fastScalarToVariable(result);
}

[[gnu::always_inline]] inline Variable FastEvaluator::valueLogicalStep(const FastExprNode& node,
                                                                       Variable left) {
    if (aborted()) return {};
    return isTruthy(left) == (node.kind == FastExprNodeKind::Or) ? ek::move(left)
                                                                 : operandValue(node.right());
}

[[gnu::noinline]] Variable FastEvaluator::finishBinary(const FastExprNode& node, Variable left) {
    Variable right = operandValue(node.right());
    return combineValues(node, ek::move(left), ek::move(right));
}

[[gnu::noinline]] Variable FastEvaluator::combineValues(const FastExprNode& node, Variable left,
                                                        Variable right) const {
    if (aborted()) return {};
    // In this evaluator alone, a remainder that involves a bool is a float.
    if (node.op == BinaryOperatorKind::Modulo && left.isNumeric() && (left.isBool() || right.isBool())) {
        left = Variable(toFloat(left));
    }
    applyBinaryOperator(left, node.op, right);
    return left;
}

[[gnu::noinline]] Variable FastEvaluator::valueIndex(const FastExprNode& node) {
    const Variable container = evaluateFastExpressionNode(node.left());
    if (aborted()) return {};
    const FastExprNode& keyNode = node.right();
    const bool triesScalar = keyNode.pathDependent && keyNode.intShaped && container.isArray();
    const Variable key = triesScalar ? valueOfArrayIndex(keyNode) : evaluateFastExpressionNode(keyNode);
    return aborted() ? Variable() : vm_.getIndexedValue(container, key);
}

// A call keeps its arguments here while they are scalars, as a recursion's mostly are, and hands its hold on
// the callee to the function that runs it: so a call of a bytecode body registers one unwinding frame, that
// of the body. Any other call goes on in valueCallHolding.
[[gnu::noinline]] Variable FastEvaluator::valueCall(const FastExprNode& call) {
    checkStackRoom();
    UnownedValues arguments;
    for (const FastExprNode* node = call.firstArgument(); node; node = node->nextArgument()) {
        if (arguments.full()) return valueCallHolding(call, arguments.values(), node);
        if (!arguments.place(evaluateFastExpressionNode(*node)))
            return valueCallHolding(call, arguments.values(), node->nextArgument());
        if (aborted()) return {};
    }
    return callHeld(evaluateFastExpressionNode(call.left()), arguments.values());
}

// Takes over the values evaluated so far and evaluates the rest of the arguments from `rest` on.
[[gnu::noinline]] Variable FastEvaluator::valueCallHolding(const FastExprNode& call,
                                                           ek::span<Variable> evaluated,
                                                           const FastExprNode* rest) {
    ValueBuffer arguments;
    for (Variable& value : evaluated) arguments.push(ek::move(value));
    if (aborted()) return {};
    for (const FastExprNode* node = rest; node; node = node->nextArgument()) {
        arguments.push(evaluateFastExpressionNode(*node));
        if (aborted()) return {};
    }
    const Variable callee = evaluateFastExpressionNode(call.left());
    if (aborted()) return {};
    if (runsAsChunk(callee)) return invokeChunk(vm_, callee.asFunction(), arguments.values());
    return vm_.invokeCallableFast(callee, arguments.values());
}

// Once moved from, `callee` is nil, so nothing here is left to clean up when the call throws.
[[gnu::always_inline]] inline Variable FastEvaluator::callHeld(Variable callee, Arguments arguments) {
    if (aborted()) return {};
    if (runsAsChunk(callee)) return invokeHeldChunk(vm_, ek::move(callee), arguments);
    return invokeHeldCallable(vm_, ek::move(callee), arguments);
}

}  // namespace eskarn::script
