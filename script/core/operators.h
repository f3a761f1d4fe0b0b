// Arithmetic, concatenation, equality and ordering of full values.
#pragma once

#include "script/core/scalar.h"
#include "script/core/value.h"

namespace eskarn::script {

// One of + - * / \ % ^. Takes `a` by value, so that a string nobody else holds grows in place.
Variable performOperation(Variable a, BinaryOperatorKind op, const Variable& b);

// Any binary operator but `and` and `or`.
Variable applyBinaryOperator(Variable a, BinaryOperatorKind op, const Variable& b);

Variable negateVariable(const Variable& operand);

bool variablesEqual(const Variable& a, const Variable& b);

// -1, 0 or 1. Only two numbers or two strings have an order; NaN compares equal to everything.
int compareVariables(const Variable& a, const Variable& b);

// target op= operand. The target is unchanged when this throws.
void applyOperationInPlace(Variable& target, BinaryOperatorKind op, const Variable& operand);

// The same for an operand that was settled as a scalar; false when the general form has to decide.
bool tryApplyFastScalarOperationInPlace(Variable& target, BinaryOperatorKind op, FastScalarValue operand);

}  // namespace eskarn::script
