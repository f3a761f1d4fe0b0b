// What a refused scalar attempt hands on to the value evaluator, so that no call runs twice and no read
// comes late; fast_evaluator.h has the rules.
#include "script/core/calls.h"
#include "script/core/fast_evaluator.h"

namespace eskarn::script {
namespace {

using enum FastExprNodeKind;

// Whether the scalar evaluator would refuse the expression at a call, before it has done anything else.
bool startsWithRefusedCall(EskarnScript& vm, const FastExprNode& root) {
    const FastExprNode* first = &root;
    while (first->kind == Binary) first = &first->left();
    const Variable* callee = first->kind == Call ? peekCallee(vm, first->left()) : nullptr;
    return callee && !hasScalarFastBody(*callee) && !isScalarBuiltin(builtinIdOf(*callee));
}

}  // namespace

Variable settleExpressionWithCalls(EskarnScript& vm, const FastExprNode& root, bool& settledAsScalar) {
    FastEvaluator evaluator(vm);
    settledAsScalar = false;
    return startsWithRefusedCall(vm, root) ? evaluator.freshValue(root)
                                           : evaluator.settleHandingOn(root, settledAsScalar);
}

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

// With no call in it and none after it, a node has the same value whenever it is evaluated.
[[gnu::noinline]] Variable FastEvaluator::valueOrHandedOn(const FastExprNode& node) {
    const auto* earlier = node.containsCall || node.precedesCall ? findHandedOn(node) : nullptr;
    return earlier ? earlier->value : freshValue(node);
}

// An array index that is plain int arithmetic is the scalar evaluator's, with the keys nested in it.
[[gnu::noinline]] Variable FastEvaluator::valueOfArrayIndex(const FastExprNode& key) {
    if (const auto* earlier = findHandedOn(key)) return earlier->value;
    const HandOver handOver(vm_);
    const FastScalarValue index = tryEvaluateFastExpressionScalarNode(key);
    if (index.isInt()) return fastScalarToVariable(index);
    return aborted() ? Variable() : evaluateFastExpressionNode(key);
}

// Nodes lie in the order in which they are evaluated, mostly, so one that lies beyond all that were handed on
// is none of them; and the value evaluator asks for them in about the order in which they were handed on, so
// a search starts after the last one found. A chain of calls then costs no more than its length.
const EskarnScript::HandedOnValue* FastEvaluator::findHandedOn(const FastExprNode& node) noexcept {
    const ek::vector<EskarnScript::HandedOnValue>& values = vm_.handedOnValues;
    if (!hasHandedOn() || reinterpret_cast<uintptr_t>(&node) > values.back().furthestNode) return nullptr;
    const size_t start = ek::min<size_t>(ek::max(searchFrom_, handedOnBase_), values.size());
    const auto search = [&](size_t from, size_t to) -> const EskarnScript::HandedOnValue* {
        for (size_t i = from; i < to; ++i) {
            if (values[i].node != &node) continue;
            searchFrom_ = static_cast<uint32_t>(i + 1);
            return &values[i];
        }
        return nullptr;
    };
    const auto* found = search(start, values.size());
    return found ? found : search(handedOnBase_, start);
}

// A node that is evaluated again, as an array index is, keeps the value it was handed on with first.
void FastEvaluator::handOn(const FastExprNode& node, const Variable& result, bool settledAsScalar) noexcept {
    if (findHandedOn(node)) return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(&node);
    const uintptr_t furthest =
        hasHandedOn() ? ek::max(vm_.handedOnValues.back().furthestNode, address) : address;
    vm_.handedOnValues.push_back({&node, result, settledAsScalar, furthest});
}

FastScalarValue FastEvaluator::handOnScalar(const FastExprNode& node, FastScalarValue result) noexcept {
    if (!result.refused()) handOn(node, fastScalarToVariable(result));
    return result;
}

// When the key depends on the path, the value evaluator might pick another element, so that one is read now.
// Not so when the key holds a call: whether it is made is for the value evaluator to say, in its turn.
[[gnu::noinline]] void FastEvaluator::handOnElement(const FastExprNode& node, FastScalarValue element) {
    if (!node.pathDependent) return handOn(node, fastScalarToVariable(element));
    if (node.containsCall) return;
    try {
        handOn(node, evaluateFastExpressionNode(node));
    } catch (const ek::exception&) {
        // An error only if the value evaluator comes to run, and then it meets it for itself.
    }
}

// For the operands that the scalar evaluator needs as full values.
Variable FastEvaluator::valueHandedOn(const FastExprNode& node) {
    Variable result = evaluateFastExpressionNode(node);
    if (node.containsCall || node.precedesCall) handOn(node, result, false);
    return result;
}

}  // namespace eskarn::script
