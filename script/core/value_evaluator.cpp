// The value evaluator; fast_evaluator.h has the rules.
//
// Each kind of node that holds values while it evaluates others has a function of its own, kept out of line,
// so that the dispatch does not pay for an unwinding frame.
#include "script/core/calls.h"
#include "script/core/fast_evaluator.h"

namespace eskarn::script {

class FastEvaluator::HandOver {
public:
    explicit HandOver(EskarnScript& vm) : values_(vm.handedOnValues), size_(values_.size()) {}
    HandOver(const HandOver&) = delete;
    ~HandOver() { values_.truncate(size_); }

private:
    ek::vector<EskarnScript::HandedOnValue>& values_;
    size_t size_;
};

[[gnu::noinline]] Variable FastEvaluator::settleHandingOn(const FastExprNode& root, bool& settledAsScalar) {
    const HandOver handOver(vm_);
    return settle(root, settledAsScalar);
}

[[gnu::noinline]] Variable FastEvaluator::valueOrHandedOn(const FastExprNode& node) {
    const auto* earlier = findHandedOn(node);
    return earlier ? earlier->value : freshValue(node);
}

[[gnu::noinline]] Variable FastEvaluator::valueOfLeaves(const FastExprNode& node) {
    const FastScalarValue result = hasHandedOn() ? FastScalarValue() : combineLeaves(node);
    return result.refused() ? valueBinary(node) : result.toVariable();
}

Variable FastEvaluator::valueOther(const FastExprNode& node) {
    checkStackRoom();
    return node.kind == FastExprNodeKind::Index ? valueIndex(node) : valueUnaryOrLogical(node);
}

[[gnu::noinline]] Variable FastEvaluator::valueUnaryOrLogical(const FastExprNode& node) {
    Variable first = value(node.left());
    if (aborted()) return {};
    switch (node.kind) {
        case FastExprNodeKind::Negate: return negateVariable(first);
        case FastExprNodeKind::Not: return Variable(!isTruthy(first));
        case FastExprNodeKind::Length: return Variable(arrayLength(first));
        default:
            return isTruthy(first) == (node.kind == FastExprNodeKind::Or) ? ek::move(first)
                                                                          : value(node.right());
    }
}

// A scalar left operand owns nothing, so it can wait for the right one without an unwinding frame.
[[gnu::noinline]] Variable FastEvaluator::valueBinary(const FastExprNode& node) {
    checkStackRoom();
    Variable left = value(node.left());
    const FastScalarValue a = FastScalarValue::from(left);
    if (a.refused()) return finishBinary(node, ek::move(left));
    left = Variable();
    if (aborted()) return {};
    Variable right = value(node.right());
    const FastScalarValue result = combineInts(node.op, a, FastScalarValue::from(right));
    return result.refused() ? combineValues(node, a.toVariable(), ek::move(right)) : result.toVariable();
}

[[gnu::noinline]] Variable FastEvaluator::finishBinary(const FastExprNode& node, Variable left) {
    if (aborted()) return {};
    Variable right = value(node.right());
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
    const Variable container = value(node.left());
    if (aborted()) return {};
    const FastExprNode& keyNode = node.right();
    const bool triesScalar = keyNode.pathDependent && keyNode.intShaped && container.isArray();
    const Variable key = triesScalar ? valueOfArrayIndex(keyNode) : value(keyNode);
    return aborted() ? Variable() : vm_.getIndexedValue(container, key);
}

// An array index that is plain int arithmetic is the scalar evaluator's, with the keys nested in it.
[[gnu::noinline]] Variable FastEvaluator::valueOfArrayIndex(const FastExprNode& key) {
    if (const auto* earlier = findHandedOn(key)) return earlier->value;
    const HandOver handOver(vm_);
    const FastScalarValue index = scalar(key);
    if (index.isInt()) return index.toVariable();
    return aborted() ? Variable() : value(key);
}

[[gnu::noinline]] Variable FastEvaluator::valueCall(const FastExprNode& call) {
    checkStackRoom();
    ValueBuffer arguments;
    if (!evaluateArguments(call, arguments)) return {};
    const Variable callee = value(call.left());
    if (aborted()) return {};
    if (runsAsChunk(callee)) return invokeChunk(vm_, callee.asFunction(), arguments.values());
    return vm_.invokeCallableFast(callee, arguments.values());
}

}  // namespace eskarn::script
