// The value evaluator; fast_evaluator.h has the rules.
//
// Each kind of node that holds values while it evaluates others has a function of its own, kept out of line,
// so that the dispatch does not pay for an unwinding frame.
#include "script/core/fast_evaluator.h"

namespace eskarn::script {

Variable settleExpressionWithCalls(EskarnScript& vm, const FastExprNode& root, bool& settledAsScalar) {
    return CallingEvaluator(vm).settle(root, settledAsScalar);
}

Variable FastEvaluator::valueOther(const FastExprNode& node) {
    checkStackRoom();
    if (const auto* earlier = hasHandedOn() ? findHandedOn(node) : nullptr) return earlier->value;
    switch (node.kind) {
        case FastExprNodeKind::VariableRef: return vm_.scopes.read(node.symbol);
        case FastExprNodeKind::Index: return valueIndex(node);
        case FastExprNodeKind::Call: return valueCall(node);
        case FastExprNodeKind::Binary: return valueBinary(node);
        default: return valueUnaryOrLogical(node);
    }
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

[[gnu::noinline]] Variable FastEvaluator::valueBinary(const FastExprNode& node) {
    Variable left = value(node.left());
    if (aborted()) return left;
    const Variable right = value(node.right());
    if (aborted()) return left;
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
    const Variable key = valueOfKey(container, node.right());
    return aborted() ? Variable() : vm_.getIndexedValue(container, key);
}

// An array index that is plain int arithmetic is the scalar evaluator's, with the keys nested in it.
Variable FastEvaluator::valueOfKey(const Variable& container, const FastExprNode& key) {
    if (key.pathDependent && key.intShaped && container.isArray() && !findHandedOn(key)) {
        const FastScalarValue index = scalar(key);
        if (index.isInt() || aborted()) return index.toVariable();
    }
    return value(key);
}

[[gnu::noinline]] Variable FastEvaluator::valueCall(const FastExprNode& call) {
    ValueBuffer arguments;
    if (!evaluateArguments(call, arguments)) return {};
    const Variable callee = value(call.left());
    return aborted() ? Variable() : vm_.invokeCallableFast(callee, arguments.values());
}

}  // namespace eskarn::script
