// The general cases of conditions and return lists.
#include "script/core/line_evaluation.h"

#include "script/core/token_evaluator.h"

namespace eskarn::script {

// evaluateLineCondition comes here when the condition was not compiled, when it holds a call, or
// when the scalar evaluator refused it. Each path has to use the truth test that fits the way its
// value was settled.
bool evaluateGeneralCondition(EskarnScript& vm, const ParsedScriptLine& line, const char* keyword) {
    if (line.conditionExpr.valid()) {
        const FastExprNode& root = line.conditionExpr.root();
        if (!root.containsCall)
            return isTruthy(FastEvaluator(vm).evaluateFastExpressionNode(root));  // known to be no scalar
        bool settledAsScalar = false;
        // The flag picks the test on the next line: a 0 settled as a scalar is false, a 0 from the
        // general path is true.
        const Variable value = settleExpressionWithCalls(vm, root, settledAsScalar);
        return settledAsScalar ? fastScalarIsTruthy(tryFastScalarFromVariable(value)) : isTruthy(value);
    }
    TokenEvaluator tokens(vm, line, 1);
    const bool truth = tokens.evaluateCondition();
    if (!tokens.atEnd()) tokens.expectEnd(ek::string("Unexpected token after ") + keyword + " condition");
    return truth;
}

Variable evaluateReturnList(EskarnScript& vm, const ParsedScriptLine& line) {
    ValueBuffer buffer;
    for (const FastExpression& expression : line.returnExprs) {
        buffer.push(evaluateFastExpression(vm, expression));
        if (vm.shouldAbortForSoftRaisedError()) return {};
    }
    // Runs only when nothing was compiled. A trailing comma is allowed: after `return 1,` the
    // comma is accepted and the loop ends.
    for (TokenEvaluator tokens(vm, line, 1); line.returnExprs.empty() && !tokens.atEnd();) {
        buffer.push(tokens.evaluateExpression());
        if (vm.shouldAbortForSoftRaisedError()) return {};
        if (!tokens.accept(',')) tokens.expectEnd("Unexpected token after return value");
    }
    const Arguments values = buffer.values();
    return values.size() > 1 ? Variable::makeMulti(copyOfValues(values)) : valueOrNil(values, 0);
}

}  // namespace eskarn::script
