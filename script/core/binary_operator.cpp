// The table of binary operators.
#include "script/core/binary_operator.h"

namespace eskarn::script {
namespace {

// Maps operator tokens to BinaryOperatorKind and back through one list searched from the front, so
// both directions agree on the spellings. A token found in that list also leaves a `not` before it
// standalone, because the boundary test falls back on the classification.
struct Spelling {
    ek::string_view token;
    BinaryOperatorKind op;
};

using enum BinaryOperatorKind;

// Order matters where two spellings share an operator: the first is the text given back, so Or
// reads `or` and NotEqual reads `!=`.
constexpr Spelling kSpellings[] = {
    {"or", Or},           {"||", Or},       {"and", And},    {"&&", And},     {"==", Equal},
    {"!=", NotEqual},     {"~=", NotEqual}, {"<", Less},     {">", Greater},  {"<=", LessEqual},
    {">=", GreaterEqual}, {"+", Add},       {"-", Subtract}, {"*", Multiply}, {"/", Divide},
    {"\\", IntDivide},    {"%", Modulo},    {"^", Power},
};

constexpr ek::string_view kOperandEnders[] = {"", ")", ",", "]", "}", "end", "else", "elseif", "until"};

}  // namespace

BinaryOperatorKind classifyBinaryOperator(ek::string_view token) {
    for (const Spelling& spelling : kSpellings) {
        if (spelling.token == token) return spelling.op;
    }
    return None;
}

ek::string_view binaryOperatorText(BinaryOperatorKind op) {
    for (const Spelling& spelling : kSpellings) {
        if (spelling.op == op) return spelling.token;
    }
    return {};
}

bool isStandaloneNotBoundary(ek::string_view next) {
    for (ek::string_view ender : kOperandEnders) {
        if (ender == next) return true;
    }
    return classifyBinaryOperator(next) != None;
}

}  // namespace eskarn::script
