// Conditions and return lists, for the three executors and for fast bodies. Each takes the compiled form when
// the line has one, and the tokens otherwise. After a soft error their results mean nothing.
#pragma once

#include "script/core/fast_evaluator.h"

namespace eskarn::script {

// For what evaluateLineCondition cannot decide by itself.
bool evaluateGeneralCondition(EskarnScript& vm, const ParsedScriptLine& line, const char* keyword);

// The truth of an `if`, `elseif`, `while` or `until` line. Zero is false if, and only if, the scalar
// evaluator settles the condition. `keyword` names the line in the message for left-over tokens.
[[gnu::always_inline]] inline bool evaluateLineCondition(EskarnScript& vm, const ParsedScriptLine& line,
                                                         const char* keyword) {
    if (line.conditionExpr.valid() && !line.conditionExpr.root().containsCall) {
        const FastScalarValue truth =
            FastEvaluator(vm).tryEvaluateFastExpressionScalarNode(line.conditionExpr.root());
        if (!truth.refused()) return fastScalarIsTruthy(truth);
    }
    return evaluateGeneralCondition(vm, line, keyword);
}

Variable evaluateReturnList(EskarnScript& vm, const ParsedScriptLine& line);

// Nil for a bare `return`, a multivalue for several values.
[[gnu::always_inline]] inline Variable evaluateReturnValues(EskarnScript& vm, const ParsedScriptLine& line,
                                                            bool& settledAsScalar) {
    if (line.returnExprs.size() == 1) return evaluateFastExpression(vm, line.returnExprs[0], settledAsScalar);
    return evaluateReturnList(vm, line);
}

}  // namespace eskarn::script
