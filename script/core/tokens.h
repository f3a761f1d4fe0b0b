// Tokens: cutting a statement into them, and what each one is.
#pragma once

#include "runtime/ek/string.h"
#include "runtime/ek/vector.h"
#include "script/core/binary_operator.h"
#include "script/core/errors.h"

namespace eskarn::script {

struct Symbol;
class SymbolTable;

using Tokens = ek::vector<ek::string>;

// Worked out once per token, so that running a line never has to look at its spelling again.
struct TokenAnalysis {
    bool isIdentifier = false;  // also the true and false words, which win in expressions
    bool isTrue = false;
    bool isFalse = false;
    bool isNumeric = false;
    bool isFloat = false;
    bool isInt = false;  // a numeric token that is neither is an integer too large for an int
    BinaryOperatorKind binaryOperator = BinaryOperatorKind::None;
    int intValue = 0;
    Symbol* symbol = nullptr;  // of an identifier
};

// `where` holds the statement, and places the error for an unterminated string literal.
Tokens tokenise(const ErrorLocation& where);

TokenAnalysis analyseToken(ek::string_view token, SymbolTable& symbols);

bool isTrueToken(ek::string_view token);
bool isFalseToken(ek::string_view token);
bool isIdentifier(ek::string_view token);
bool tokenLooksNumeric(ek::string_view token);
bool isStringLiteral(ek::string_view token);

// The value of a string literal. Any other token comes back unchanged.
ek::string decodeStringToken(ek::string_view token);

}  // namespace eskarn::script
