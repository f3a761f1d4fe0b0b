// Arithmetic, concatenation, equality and ordering of full values.
#pragma once

#include "script/core/scalar.h"
#include "script/core/value.h"

namespace eskarn::script {

// target op= operand, for + - * / \ % ^. A string that nobody else holds grows in place. The target is
// unchanged when this throws.
void applyOperationInPlace(Variable& target, BinaryOperatorKind op, const Variable& operand);

// The same for an operand that was settled as a scalar; false when the general form has to decide.
bool tryApplyFastScalarOperationInPlace(Variable& target, BinaryOperatorKind op, FastScalarValue operand);

// left = left op right, for any binary operator but `and` and `or`.
void applyBinaryOperator(Variable& left, BinaryOperatorKind op, const Variable& right);

inline Variable performOperation(Variable a, BinaryOperatorKind op, const Variable& b) {
    applyOperationInPlace(a, op, b);
    return a;
}

inline constexpr ek::string_view kNegateNeedsNumber = "Unary '-' requires a numeric value";
Variable negateVariable(const Variable& operand);

bool variablesEqual(const Variable& a, const Variable& b);

// -1, 0 or 1. Only two numbers or two strings have an order; NaN compares equal to everything.
int compareVariables(const Variable& a, const Variable& b);

}  // namespace eskarn::script
