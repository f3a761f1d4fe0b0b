// The binary operators and how tightly they bind, the same for both expression engines.
#pragma once

#include <stdint.h>

#include "runtime/ek/string_view.h"

namespace eskarn::script {

enum class BinaryOperatorKind : uint8_t {
    None,
    Or,
    And,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Modulo,
    Power,
};

constexpr int kLowestPrecedence = 1;
constexpr int kPrefixPrecedence = 7;  // as high as ^, so -2 ^ 2 is -(2 ^ 2)

constexpr bool isComparison(BinaryOperatorKind op) {
    return op >= BinaryOperatorKind::Equal && op <= BinaryOperatorKind::GreaterEqual;
}

// Indexed by BinaryOperatorKind.
inline constexpr uint8_t kPrecedences[] = {0, 1, 2, 3, 3, 4, 4, 4, 4, 5, 5, 6, 6, 6, 6, 7};

constexpr int binaryOperatorPrecedence(BinaryOperatorKind op) {
    return kPrecedences[static_cast<size_t>(op)];
}

// Only ^ groups to the right.
constexpr int rightOperandPrecedence(BinaryOperatorKind op) {
    return binaryOperatorPrecedence(op) + (op == BinaryOperatorKind::Power ? 0 : 1);
}

BinaryOperatorKind classifyBinaryOperator(ek::string_view token);
ek::string_view binaryOperatorText(BinaryOperatorKind op);

// `not` is both the nil value and a negation. It is nil when the token after it cannot start an operand.
bool isStandaloneNotBoundary(ek::string_view next);

}  // namespace eskarn::script
