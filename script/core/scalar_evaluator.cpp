// The scalar evaluator; fast_evaluator.h has the rules.
#include "script/core/calls.h"
#include "script/core/fast_evaluator.h"

namespace eskarn::script {
namespace {

using enum FastExprNodeKind;

// The default value, whose type is no scalar. Inside this evaluator it means that the value
// evaluator has to settle the expression, not that the expression is wrong.
constexpr FastScalarValue kRefused;
// Its address stands for a library member that is known not to exist, as against nullptr for a
// callee that cannot be told yet.
constinit const Variable kNoFunction;

// A range test, so every id from MathFloor to MathSqrt must be a function that scalarMathCall can
// handle: numeric arguments only, and no effect that a second call would repeat.
bool isMathBuiltin(BuiltinId id) {
    return id >= BuiltinId::MathFloor && id <= BuiltinId::MathSqrt;
}

// Narrower than isScalarBuiltin, which goes by the id alone: StringByte with four arguments is
// refused here.
bool returnsScalarFor(BuiltinId id, size_t argumentCount) {
    if (id == BuiltinId::ToNumber) return argumentCount == 1 || argumentCount == 2;
    return id == BuiltinId::StringByte ? argumentCount <= 3 : isScalarBuiltin(id);
}

// Takes what combineInts refused. The left operand must not be a refusal, as only the right one is
// checked.
[[gnu::noinline]] FastScalarValue combineScalars(BinaryOperatorKind op, FastScalarValue a,
                                                 FastScalarValue b) {
    if (fastScalarIsNumeric(a) && fastScalarIsNumeric(b)) {
        // A double holds every int and float exactly, so 16777217 and 16777216.0 compare as
        // different; in single precision they would be equal.
        if (isComparison(op))
            return makeFastScalarBool(compareNumbers(op, fastScalarToDouble(a), fastScalarToDouble(b)));
        return scalarArithmetic(op, a, b);
    }
    // At least one operand is nil or refused by now. Nil can only be tested for equality, so nil +
    // 1 is refused.
    if (b.refused() || (op != BinaryOperatorKind::Equal && op != BinaryOperatorKind::NotEqual))
        return kRefused;
    // Compares whether each side is nil: nil == nil is true, and nil == 0 is false although both
    // count as false.
    return makeFastScalarBool(compareNumbers(op, a.isNil(), b.isNil()));
}

// An absent element is nil, which is a scalar and so an answer. An unsuitable container or key, or
// an element that is no scalar, is a refusal.
FastScalarValue tryFastScalarFromIndexedValue(const Variable& container, const Variable& key) {
    int index = 0;
    const bool readable = container.isArray() ? tryGetArrayIndex(key, index)
                                              : container.isTable() && (key.isString() || key.isNumeric());
    if (!readable) return kRefused;
    const Variable* element = findElement(container, key);
    return element ? tryFastScalarFromVariable(*element) : makeFastScalarNil();
}

}  // namespace

bool isScalarBuiltin(BuiltinId id) {
    using enum BuiltinId;
    return isMathBuiltin(id) || id == GetTimeMs || id == ToNumber || id == Len || id == StringLen ||
           id == StringByte || id == Utf8Len;
}

// Finds the callee without evaluating anything, for a plain name or a constant string member of a
// named library. The pointer is to the live variable, which a script may reassign, so it must not
// be kept while arguments are evaluated.
const Variable* peekCallee(EskarnScript& vm, const FastExprNode& callee) {
    if (callee.kind == VariableRef) return &vm.scopes.resolveVariable(callee.symbol);
    if (callee.kind != Index || callee.left().kind != VariableRef || !callee.right().constant.isString()) {
        return nullptr;
    }
    const Variable& library = vm.scopes.resolveVariable(callee.left().symbol);
    const Variable* member = library.isTable() ? findElement(library, callee.right().constant) : nullptr;
    return member ? member : &kNoFunction;
}

FastScalarValue FastEvaluator::scalarBinary(const FastExprNode& node) {
    checkStackRoom();
    if (node.continuesChain) return scalarChain(node);
    return scalarBinaryStep(node, tryEvaluateFastExpressionScalarNode(node.left()));
}

// The lowest operator is evaluated as any other node, since below it lies no operator or only a short chain.
[[gnu::noinline]] FastScalarValue FastEvaluator::scalarChain(const FastExprNode& top) {
    // A refusal travels up the chain untouched: each step returns at once on a refused left
    // operand, so no right operand further up is evaluated.
    return foldChain(
        top, [this](const FastExprNode& lowest) { return tryEvaluateFastExpressionScalarNode(lowest); },
        [this](const FastExprNode& node, FastScalarValue left) {
            return node.kind == Binary ? scalarBinaryStep(node, left) : scalarLogicalStep(node, left);
        });
}

// The rest of an operator once its left operand is known.
[[gnu::always_inline]] inline FastScalarValue FastEvaluator::scalarBinaryStep(const FastExprNode& node,
                                                                              FastScalarValue left) {
    // Checked before the right operand is touched, so that none of its calls run ahead of a left
    // operand that is still unsettled.
    if (left.refused()) return kRefused;
    const FastScalarValue right = tryEvaluateFastExpressionScalarNode(node.right());
    // A refused right operand needs no check, since both functions refuse it. With 7 / 2
    // combineInts refuses and combineScalars gives 3.5; 7 % 0 takes the same way and fails there.
    const FastScalarValue result = combineInts(node.op, left, right);
    return result.refused() ? combineScalars(node.op, left, right) : result;
}

[[gnu::always_inline]] inline FastScalarValue FastEvaluator::scalarLogicalStep(const FastExprNode& node,
                                                                               FastScalarValue left) {
    if (left.refused()) return kRefused;
    // By the scalar rule of truth, 0 or 5 gives 5, 0 and 5 gives 0, and 2 and 5 gives 5. The right
    // operand is evaluated only when it is the result.
    return fastScalarIsTruthy(left) == (node.kind == Or) ? left
                                                         : tryEvaluateFastExpressionScalarNode(node.right());
}

FastScalarValue FastEvaluator::scalarOther(const FastExprNode& node) {
    checkStackRoom();
    // Leaves, calls, lengths and indexing come before the shared evaluation of left(), which would
    // try a callee or a container as a scalar.
    if (node.isLeaf()) return handOnScalar(node, tryFastScalarFromVariable(leaf(node)));
    if (node.kind == Call) return scalarCall(node);
    if (node.kind == Length) return scalarLength(node);
    if (node.kind == Index) {
        const FastScalarValue element = scalarIndex(node);
        // In t[1] + f() the call may change t[1]. The element read now is kept for the value
        // evaluator, should it take over later.
        if (node.precedesCall && !element.refused()) handOnElement(node, element);
        return element;
    }
    if (node.continuesChain) return scalarChain(node);
    const FastScalarValue first = tryEvaluateFastExpressionScalarNode(node.left());
    if (node.isOperator()) return scalarLogicalStep(node, first);
    if (first.refused()) return kRefused;
    if (node.kind == Not) return makeFastScalarBool(!fastScalarIsTruthy(first));
    // Nil is refused, while a bool negates as an int: -true is -1.
    return fastScalarIsNumeric(first) ? negateScalar(first) : kRefused;
}

FastScalarValue FastEvaluator::scalarIndex(const FastExprNode& node) {
    // Without a call in the key nothing can happen to the variable, so it is used where it is.
    if (node.left().kind != VariableRef || node.containsCall) return scalarIndexOfValue(node);
    return scalarElement(vm_.scopes.resolveVariable(node.left().symbol), node.right());
}

[[gnu::noinline]] FastScalarValue FastEvaluator::scalarIndexOfValue(const FastExprNode& node) {
    // Held by value, so the container outlives whatever a call in the key does to the variable it
    // came from.
    const Variable container = valueHandedOn(node.left());
    return aborted() ? kRefused : scalarElement(container, node.right());
}

FastScalarValue FastEvaluator::scalarElement(const Variable& container, const FastExprNode& key) {
    // Reading the leaf as a full value lets a string key work directly. A key that precedes a call
    // goes the longer way, where it is handed on.
    if (key.isLeaf() && !key.precedesCall) return tryFastScalarFromIndexedValue(container, leaf(key));
    return scalarElementByComputedKey(container, key);
}

[[gnu::noinline]] FastScalarValue FastEvaluator::scalarElementByComputedKey(const Variable& container,
                                                                            const FastExprNode& key) {
    const FastScalarValue scalarKey = tryEvaluateFastExpressionScalarNode(key);
    if (aborted()) return kRefused;
    // For t[i + 1] with i = 2 the scalar 3 is the key. A refused key, such as a computed string,
    // is evaluated again as a value, and calls already handed on are not repeated.
    const Variable keyValue = scalarKey.refused() ? valueHandedOn(key) : fastScalarToVariable(scalarKey);
    return aborted() ? kRefused : tryFastScalarFromIndexedValue(container, keyValue);
}

[[gnu::noinline]] FastScalarValue FastEvaluator::scalarLength(const FastExprNode& node) {
    const Variable container = evaluateFastExpressionNode(node.left());
    if (aborted()) return kRefused;
    const FastScalarValue length = makeFastScalarInt(arrayLength(container));
    // With a call inside or after it, working out the length again could repeat that call or see a
    // changed container.
    return node.containsCall || node.precedesCall ? handOnScalar(node, length) : length;
}

// The callee is judged before any argument is evaluated, so most calls are refused at no cost.
FastScalarValue FastEvaluator::scalarCall(const FastExprNode& call) {
    if (const auto* earlier = hasHandedOn() ? findHandedOn(call) : nullptr) {
        // The call was already made, so its result is reused. A result not settled as a scalar is
        // refused again, which keeps the answer the same each time.
        return earlier->settledAsScalar ? tryFastScalarFromVariable(earlier->value) : kRefused;
    }
    const Variable* callee = peekCallee(vm_, call.left());
    // A callee that cannot be peeked at may still be a script function, so scalarScriptCall
    // evaluates it and decides.
    if (!callee || hasScalarFastBody(*callee)) return scalarScriptCall(call);
    const BuiltinId id = builtinIdOf(*callee);
    if (isMathBuiltin(id)) return scalarMathCall(call, *callee);
    return returnsScalarFor(id, call.argumentCount) ? scalarBuiltinCall(call, *callee) : kRefused;
}

// Its result is not handed on: it changes nothing, and the value evaluator may see other arguments.
[[gnu::noinline]] FastScalarValue FastEvaluator::scalarMathCall(const FastExprNode& call, Variable callee) {
    ValueBuffer arguments;
    for (const FastExprNode* node = call.firstArgument(); node; node = node->nextArgument()) {
        const FastScalarValue argument = tryEvaluateFastExpressionScalarNode(*node);
        if (!fastScalarIsNumeric(argument)) return kRefused;
        arguments.push(fastScalarToVariable(argument));
    }
    return tryFastScalarFromVariable(callee.asFunction().nativeFunction(arguments.values()));
}

[[gnu::noinline]] FastScalarValue FastEvaluator::scalarBuiltinCall(const FastExprNode& call,
                                                                   Variable callee) {
    ValueBuffer arguments;
    if (!evaluateArguments(call, arguments)) return kRefused;
    const Variable result = callee.asFunction().nativeFunction(arguments.values());
    // Handed on before the result is judged, so that a refusal here or further up does not make
    // the call twice.
    handOn(call, result);
    return tryFastScalarFromVariable(result);
}

[[gnu::noinline]] FastScalarValue FastEvaluator::scalarScriptCall(const FastExprNode& call) {
    ValueBuffer arguments;
    if (!evaluateArguments(call, arguments)) return kRefused;
    // Evaluated after the arguments, since their calls may have changed what the name means. Hence
    // the body is checked again below, even if the peeked callee had one.
    const Variable callee = evaluateFastExpressionNode(call.left());
    if (aborted()) return kRefused;
    if (!hasScalarFastBody(callee)) {
        // Whether this call is made at all is now for the value evaluator to say.
        handOn(call.left(), callee);
        // Walks the argument nodes in step with their values, which relies on one value for each
        // node, in the same order.
        const FastExprNode* node = call.firstArgument();
        for (const Variable& argument : arguments.values())
            handOn(*ek::exchange(node, node->nextArgument()), argument);
        return kRefused;
    }
    bool settledAsScalar = false;
    const Variable result = invokeFastBody(vm_, callee.asFunction(), arguments.values(), settledAsScalar);
    // The body has run, so its result is handed on even if it is no scalar, along with the flag
    // that scalarCall reads when it meets this call again.
    handOn(call, result, settledAsScalar);
    return settledAsScalar && !aborted() ? tryFastScalarFromVariable(result) : kRefused;
}

}  // namespace eskarn::script
