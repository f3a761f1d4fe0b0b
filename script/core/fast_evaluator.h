// The two evaluators of compiled expressions.
//
// The scalar evaluator goes first. It works in registers, counts zero as false and computes ^ as a float; as
// soon as it meets anything that is no scalar it refuses, and the value evaluator starts again from the root
// with the rules for full values.
//
// Starting again must not run a call twice, nor read a variable after a call that follows it in the source.
// So the scalar evaluator hands on the result of each call it makes, and of each read that a call could
// spoil, and the value evaluator takes those in place of evaluating their nodes.
#pragma once

#include "script/core/interpreter.h"
#include "script/core/value_buffer.h"

namespace eskarn::script {

// One evaluation of one expression.
class FastEvaluator {
public:
    explicit FastEvaluator(EskarnScript& vm)
        : vm_(vm), handedOnBase_(static_cast<uint32_t>(vm.handedOnValues.size())) {}

    // The scalar evaluator and the value evaluator. An expression with calls reaches the first only through
    // evaluateFastExpression, which cleans up what it hands on. Once a soft error is unwinding both do
    // nothing more, and their result means nothing.
    [[gnu::always_inline]] FastScalarValue tryEvaluateFastExpressionScalarNode(const FastExprNode& node) {
        if (node.hasLeafOperands && !node.precedesCall) {
            if (const FastScalarValue result = combineLeaves(node); !result.refused()) return result;
        }
        if (node.kind == FastExprNodeKind::Binary) return scalarBinary(node);
        return node.isLeaf() && !node.precedesCall ? tryFastScalarFromVariable(leaf(node))
                                                   : scalarOther(node);
    }
    [[gnu::always_inline]] Variable evaluateFastExpressionNode(const FastExprNode& node) {
        if (hasHandedOn()) return valueOrHandedOn(node);
        return freshValue(node);
    }

    // The scalar evaluator, then the value evaluator.
    [[gnu::always_inline]] Variable settle(const FastExprNode& root, bool& settledAsScalar) {
        const FastScalarValue result = tryEvaluateFastExpressionScalarNode(root);
        settledAsScalar = !result.refused();
        if (settledAsScalar) return fastScalarToVariable(result);
        return aborted() ? Variable() : evaluateFastExpressionNode(root);
    }

    // False when a soft error cut the list short.
    [[gnu::always_inline]] bool evaluateArguments(const FastExprNode& call, ValueBuffer& arguments) {
        for (const FastExprNode* node = call.firstArgument(); node; node = node->nextArgument()) {
            arguments.push(evaluateFastExpressionNode(*node));
            if (aborted()) return false;
        }
        return true;
    }

private:
    // Drops, when it dies, whatever has been handed on since it was made.
    class HandOver;
    friend Variable settleExpressionWithCalls(EskarnScript&, const FastExprNode&, bool&);

    const Variable& leaf(const FastExprNode& node) const {
        return node.symbol ? vm_.scopes.resolveVariable(node.symbol) : node.constant;
    }
    [[gnu::always_inline]] FastScalarValue combineLeaves(const FastExprNode& node) const {
        return combineInts(node.op, tryFastScalarFromVariable(leaf(node.left())),
                           tryFastScalarFromVariable(leaf(node.right())));
    }
    [[gnu::always_inline]] Variable freshValue(const FastExprNode& node) {
        if (node.isLeaf()) return leaf(node);
        if (node.kind == FastExprNodeKind::Call) return valueCall(node);
        if (node.kind != FastExprNodeKind::Binary) return valueOther(node);
        return node.hasLeafOperands ? valueOfLeaves(node) : valueBinary(node);
    }

    Variable settleHandingOn(const FastExprNode& root, bool& settledAsScalar);
    FastScalarValue scalarBinary(const FastExprNode& node);
    FastScalarValue scalarChain(const FastExprNode& top);
    FastScalarValue scalarBinaryStep(const FastExprNode& node, FastScalarValue left);
    FastScalarValue scalarLogicalStep(const FastExprNode& node, FastScalarValue left);
    FastScalarValue scalarOther(const FastExprNode& node);
    FastScalarValue scalarIndex(const FastExprNode& node);
    FastScalarValue scalarIndexOfValue(const FastExprNode& node);
    FastScalarValue scalarElement(const Variable& container, const FastExprNode& key);
    FastScalarValue scalarElementByComputedKey(const Variable& container, const FastExprNode& key);
    FastScalarValue scalarLength(const FastExprNode& node);
    FastScalarValue scalarCall(const FastExprNode& call);
    FastScalarValue scalarMathCall(const FastExprNode& call, Variable callee);
    FastScalarValue scalarBuiltinCall(const FastExprNode& call, Variable callee);
    FastScalarValue scalarScriptCall(const FastExprNode& call);

    Variable valueOrHandedOn(const FastExprNode& node);
    Variable valueOfLeaves(const FastExprNode& node);
    Variable valueOther(const FastExprNode& node);
    Variable valueUnaryOrLogical(const FastExprNode& node);
    Variable valueBinary(const FastExprNode& node);
    Variable valueChain(const FastExprNode& top);
    Variable valueBinaryStep(const FastExprNode& node, Variable left);
    Variable valueLogicalStep(const FastExprNode& node, Variable left);
    // Only an operand of a call or an index may have been handed on, so that of an operator is looked for
    // only when it is no operator itself.
    Variable operandValue(const FastExprNode& operand) {
        return operand.isOperator() ? freshValue(operand) : evaluateFastExpressionNode(operand);
    }
    Variable finishBinary(const FastExprNode& node, Variable left);
    Variable combineValues(const FastExprNode& node, Variable left, Variable right) const;
    Variable valueIndex(const FastExprNode& node);
    Variable valueOfArrayIndex(const FastExprNode& key);
    Variable valueCall(const FastExprNode& call);
    Variable valueCallHolding(const FastExprNode& call, ek::span<Variable> evaluated,
                              const FastExprNode* rest);
    Variable callHeld(Variable callee, Arguments arguments);

    bool aborted() const { return vm_.shouldAbortForSoftRaisedError(); }
    bool hasHandedOn() const { return vm_.handedOnValues.size() != handedOnBase_; }
    const EskarnScript::HandedOnValue* findHandedOn(const FastExprNode& node) noexcept;
    void handOn(const FastExprNode& node, const Variable& result, bool settledAsScalar = true) noexcept;
    FastScalarValue handOnScalar(const FastExprNode& node, FastScalarValue result) noexcept;
    void handOnElement(const FastExprNode& node, FastScalarValue element);
    Variable valueHandedOn(const FastExprNode& node);

    EskarnScript& vm_;
    // Small, since every level of a nested expression keeps an evaluator.
    uint32_t handedOnBase_;
    uint32_t searchFrom_ = 0;  // just after the value found last
};

Variable settleExpressionWithCalls(EskarnScript& vm, const FastExprNode& root, bool& settledAsScalar);

[[gnu::always_inline]] inline Variable evaluateFastExpression(EskarnScript& vm,
                                                              const FastExpression& expression,
                                                              bool& settledAsScalar) {
    const FastExprNode& root = expression.root();
    if (root.containsCall) return settleExpressionWithCalls(vm, root, settledAsScalar);
    return FastEvaluator(vm).settle(root, settledAsScalar);
}

inline Variable evaluateFastExpression(EskarnScript& vm, const FastExpression& expression) {
    bool settledAsScalar = false;
    return evaluateFastExpression(vm, expression, settledAsScalar);
}

// The function that `name` or `name['key']` stands for now, nil when it is none. Null for any other form of
// callee, which only evaluating can tell.
const Variable* peekCallee(EskarnScript& vm, const FastExprNode& callee);

// Whether the scalar evaluator accepts the results of this builtin.
bool isScalarBuiltin(BuiltinId id);

}  // namespace eskarn::script
