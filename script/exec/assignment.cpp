// Assignment statements. Keys are evaluated first, then values, and only then is anything stored.
//
// The shape of the statement decides which evaluator sees a value, and scripts can tell: a single value is
// compiled only when it goes to one plain name, or is a call spread over plain names.
#include "script/exec/assignment.h"

#include "script/core/calls.h"
#include "script/core/fast_evaluator.h"
#include "script/core/token_evaluator.h"

namespace eskarn::script {
namespace {

class Assignment {
public:
    Assignment(EskarnScript& vm, const ParsedScriptLine& line)
        : vm_(vm), line_(line), first_(line.assignmentTargets[0]), op_(line.compoundOperator) {}

    void execute(Variable& result) {
        result = Variable(0);
        if (isPlain() && hasSeveralPlainNames()) return assignNames();
        if (line_.assignmentTargets.size() > 1 || line_.values.size() > 1) return assignGeneral(result);
        if (first_.indexes.empty()) return assignName(Precision::Value);
        if (first_.indexes.size() == 1) return assignElement();
        assignNestedElement();
    }

    // Numbers stay in registers here. What needs a destructor is out of line, or this would pay for it.
    void executeSimple() {
        const FastExpression& expression = line_.values[0].compiled;
        if (line_.directCall.valid() || expression.root().containsCall) return assignName(Precision::Scalar);
        const FastScalarValue scalar =
            FastEvaluator(vm_).tryEvaluateFastExpressionScalarNode(expression.root());
        if (scalar.refused()) return assignNonScalar();
        if (isPlain()) {
            bind(first_) = fastScalarToVariable(scalar);
        } else if (!tryApplyFastScalarOperationInPlace(existing(first_), op_, scalar)) {
            combineGenerally(scalar);
        }
    }

private:
    // Whose arithmetic a compound operator uses when its operand was settled as a scalar.
    enum class Precision { Scalar, Value };

    bool isPlain() const { return op_ == BinaryOperatorKind::None; }
    bool aborted() const { return vm_.shouldAbortForSoftRaisedError(); }

    bool hasSeveralPlainNames() const {
        for (const ParsedAssignmentTarget& target : line_.assignmentTargets) {
            if (!target.indexes.empty()) return false;
        }
        return line_.assignmentTargets.size() > 1;
    }

    Variable& bind(const ParsedAssignmentTarget& target) {
        return vm_.scopes.bind(target.name, line_.scopeTarget);
    }

    Variable& existing(const ParsedAssignmentTarget& target) {
        Variable* variable = vm_.scopes.resolveExistingVariableFastMutable(target.name);
        if (!variable) rejectMissing(target);
        return *variable;
    }

    [[noreturn, gnu::noinline]] void rejectMissing(const ParsedAssignmentTarget& target) const {
        const ek::string& name = line_.tokens[target.nameTokenIndex];
        vm_.throwError("Variable not found: " + name, name);
    }

    [[gnu::noinline]] Variable evaluateTokens(TokenRange range) {
        TokenEvaluator tokens(vm_, line_, range.begin);
        Variable value = tokens.evaluateExpression();
        if (tokens.position() != range.end && !aborted())
            tokens.reject("Unexpected token in assignment expression");
        return value;
    }

    // These evaluate nothing once a soft error is unwinding.
    Variable evaluateAssignedRange(const AssignedRange& part) {
        if (aborted()) return {};
        return part.compiled.valid() ? evaluateFastExpression(vm_, part.compiled)
                                     : evaluateTokens(part.range);
    }
    void evaluateAll(const ek::vector<AssignedRange>& parts, ValueBuffer& out) {
        for (const AssignedRange& part : parts) out.push(evaluateAssignedRange(part));
    }
    Variable evaluateWholeValueFromTokens() {
        return line_.values.empty() || aborted() ? Variable() : evaluateTokens(line_.values[0].range);
    }

    // The values for the targets, left to right. A single one stands for all that it holds.
    Arguments evaluateValueList(ValueBuffer& buffer) {
        if (line_.values.size() > 1) {
            evaluateAll(line_.values, buffer);
            return buffer.values();
        }
        buffer.push(evaluateWholeValueFromTokens());
        return spreadValues(buffer.values()[0]);
    }

    // name = value
    [[gnu::noinline]] void assignName(Precision precision) {
        if (extendsString()) return extendString();
        bool settledAsScalar = false;
        Variable value = evaluateWholeValue(settledAsScalar);
        if (aborted()) return;
        if (!isPlain() && precision == Precision::Scalar && settledAsScalar &&
            tryApplyFastScalarOperationInPlace(existing(first_), op_, tryFastScalarFromVariable(value))) {
            return;
        }
        storeName(first_, ek::move(value));
    }

    [[gnu::noinline]] void assignNonScalar() {
        if (extendsString()) return extendString();
        storeName(first_, FastEvaluator(vm_).evaluateFastExpressionNode(line_.values[0].compiled.root()));
    }

    [[gnu::noinline]] void combineGenerally(FastScalarValue operand) {
        storeName(first_, fastScalarToVariable(operand));
    }

    Variable evaluateWholeValue(bool& settledAsScalar) {
        if (!line_.isSimpleAssignment()) return evaluateWholeValueFromTokens();
        const FastExpression& expression = line_.values[0].compiled;
        Variable value = line_.directCall.valid() ? makeDirectCall(settledAsScalar)
                                                  : evaluateFastExpression(vm_, expression, settledAsScalar);
        // A call gives one name its first value; any other multivalue is stored whole.
        if (value.isMulti() && (line_.directCall.valid() || expression.isCall())) {
            value = valueOrNil(spreadValues(value), 0);
        }
        return value;
    }

    Variable makeDirectCall(bool& settledAsScalar) {
        ValueBuffer arguments;
        for (const FastExpression& argument : line_.directCall.args) {
            arguments.push(evaluateFastExpression(vm_, argument));
            if (aborted()) return {};
        }
        const Variable callee = vm_.scopes.resolveVariable(line_.directCall.callee);
        if (hasScalarFastBody(callee)) {
            return invokeFastBody(vm_, callee.asFunction(), arguments.values(), settledAsScalar);
        }
        settledAsScalar = isScalarBuiltin(builtinIdOf(callee));
        return vm_.invokeCallableFast(callee, arguments.values());
    }

    bool extendsString() const {
        return line_.extendsItsTarget && vm_.scopes.resolveVariable(first_.name).isString();
    }

    // s = s + a + b. The rest is gathered first and then appended in place, which saves copying s.
    [[gnu::noinline]] void extendString() {
        Variable text = vm_.scopes.resolveVariable(first_.name);
        Variable rest("");
        FastEvaluator evaluator(vm_);
        appendRightOperands(evaluator, line_.values[0].compiled.root(), rest);
        if (aborted()) return;
        Variable& variable = bind(first_) = ek::move(text);
        applyOperationInPlace(variable, BinaryOperatorKind::Add, rest);
    }

    // `sum` is a chain of + that starts at the string itself. Its other operands go from the innermost sum
    // out, as the sums would be computed.
    void appendRightOperands(FastEvaluator& evaluator, const FastExprNode& sum, Variable& out) {
        const FastExprNode* link = &sum;
        while (link->left().op == BinaryOperatorKind::Add) link = &link->left();
        for (; !aborted(); link = &link->enclosingOperator()) {
            applyOperationInPlace(out, BinaryOperatorKind::Add,
                                  evaluator.evaluateFastExpressionNode(link->right()));
            if (link == &sum) return;
        }
    }

    Variable& storeName(const ParsedAssignmentTarget& target, Variable value) {
        if (isPlain()) return bind(target) = ek::move(value);
        Variable& variable = existing(target);
        applyOperationInPlace(variable, op_, value);
        return variable;
    }

    // name[key] = value. An existing variable is changed where it is, whatever the qualifier says.
    [[gnu::noinline]] void assignElement() {
        const Variable key = evaluateAssignedRange(first_.indexes[0]);
        Variable value = evaluateWholeValueFromTokens();
        if (aborted()) return;
        if (!isPlain() || vm_.scopes.resolveExistingVariableFastMutable(first_.name))
            return storeIndexedValue(existing(first_), key, value);
        Variable container = makeContainerFor(key);
        storeIndexedValue(container, key, value);
        bind(first_) = ek::move(container);
    }

    // Leaves in `value` what the element now holds.
    void storeIndexedValue(Variable& container, const Variable& key, Variable& value) {
        if (isPlain()) return setIndexedValue(container, key, value, true);
        if (Variable* element = isContainer(container) ? findElement(container, key) : nullptr) {
            applyOperationInPlace(*element, op_, value);
            value = *element;
        } else {
            value = performOperation(vm_.getIndexedValue(container, key), op_, value);
            setIndexedValue(container, key, value, false);
        }
    }

    // name[key][key]... = value
    [[gnu::noinline]] void assignNestedElement() {
        ValueBuffer keys;
        evaluateAll(first_.indexes, keys);
        Variable value = evaluateWholeValueFromTokens();
        if (!aborted()) storeAtKeys(first_, keys.values(), value);
    }

    // Works on a copy of the variable and binds that, so here a qualifier does declare the name.
    void storeAtKeys(const ParsedAssignmentTarget& target, Arguments keys, Variable& value) {
        if (!vm_.scopes.isBound(target.name)) {
            if (!isPlain()) rejectMissing(target);
            bind(target) = makeContainerFor(keys[0]);
        }
        Variable root = vm_.scopes.resolveVariable(target.name);
        storeIndexedValue(walkToLastContainer(vm_, root, keys, isPlain()), keys.back(), value);
        bind(target) = ek::move(root);
    }

    // a, b = ...
    [[gnu::noinline]] void assignNames() {
        ValueBuffer buffer;
        const bool isCall = line_.values.size() == 1 && line_.values[0].compiled.isCall();
        const Arguments values = isCall ? spreadCallResults(buffer) : evaluateValueList(buffer);
        if (aborted()) return;
        size_t index = 0;
        for (const ParsedAssignmentTarget& target : line_.assignmentTargets)
            bind(target) = valueOrNil(values, index++);
    }

    // Here alone, a compiled call's callee is evaluated before its arguments. The values live in `buffer`.
    Arguments spreadCallResults(ValueBuffer& buffer) {
        const FastExprNode& call = line_.values[0].compiled.root();
        FastEvaluator evaluator(vm_);
        const Variable callee = evaluator.evaluateFastExpressionNode(call.left());
        if (aborted() || !evaluator.evaluateArguments(call, buffer)) return {};
        if (builtinIdOf(callee) == BuiltinId::Select) return spreadSelection(buffer.values());
        buffer.push(vm_.invokeCallableFast(callee, buffer.values()));
        return spreadValues(buffer.values().back());
    }

    // Unlike the builtin's result, a multivalue picked here stays whole, and one message serves both faults.
    static Arguments spreadSelection(Arguments arguments) {
        if (arguments.size() < 2 || !arguments[0].isInt())
            fail("select(index, values...) requires at least 2 arguments and an integer index");
        return selectedValues(arguments);
    }

    // Several targets or values, with keys or a compound operator. Its value is what the last target holds.
    [[gnu::noinline]] void assignGeneral(Variable& result) {
        ValueBuffer keys;
        for (const ParsedAssignmentTarget& target : line_.assignmentTargets)
            evaluateAll(target.indexes, keys);
        ValueBuffer buffer;
        const Arguments values = evaluateValueList(buffer);
        if (aborted()) return;

        const Variable* nextKey = keys.values().data();
        size_t index = 0;
        for (const ParsedAssignmentTarget& target : line_.assignmentTargets) {
            result = valueOrNil(values, index++);
            if (target.indexes.empty()) {
                result = storeName(target, ek::move(result));
            } else {
                storeAtKeys(target, Arguments(nextKey, target.indexes.size()), result);
                nextKey += target.indexes.size();
            }
        }
    }

    EskarnScript& vm_;
    const ParsedScriptLine& line_;
    const ParsedAssignmentTarget& first_;
    const BinaryOperatorKind op_;
};

}  // namespace

void executeAssignment(EskarnScript& vm, const ParsedScriptLine& line, Variable& result) {
    Assignment(vm, line).execute(result);
}

void executeSimpleAssignment(EskarnScript& vm, const ParsedScriptLine& line) {
    Assignment(vm, line).executeSimple();
}

Variable& walkToLastContainer(EskarnScript& vm, Variable& root, Arguments keys, bool create) {
    Variable* container = &root;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        // What is no container fails as reading, or else filling, its element would.
        if (create && !isContainer(*container) && vm.getIndexedValue(*container, keys[i]).isNil()) {
            setIndexedValue(*container, keys[i], makeContainerFor(keys[i + 1]), true);
        }
        container = &getIndexedValueMutable(*container, keys[i], create);
        if (create && container->isNil()) *container = makeContainerFor(keys[i + 1]);
    }
    return *container;
}

}  // namespace eskarn::script
