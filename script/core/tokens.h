// Tokens: cutting a statement into them, and what each one is.
#pragma once

#include "runtime/ek/string.h"
#include "runtime/ek/vector.h"
#include "script/core/binary_operator.h"
#include "script/core/errors.h"
#include "script/core/value.h"

namespace eskarn::script {

struct Symbol;
class SymbolTable;

using Tokens = ek::vector<ek::string>;

enum class TokenClass : uint8_t { Other, Name, BoolWord, Not, Number, String, Varargs };

// Worked out once per token, so that running a line never has to look at its spelling again.
struct TokenAnalysis {
    bool isIdentifier() const { return symbol != nullptr; }

    TokenClass tokenClass = TokenClass::Other;
    char punctuation = 0;  // the byte of a one-byte token of class Other
    BinaryOperatorKind binaryOperator = BinaryOperatorKind::None;
    Symbol* symbol = nullptr;  // of anything spelled like a name: `true = 1` assigns what nothing can read
    Variable constant;         // of a literal
};

// `where` holds the statement, and places the error for an unterminated string literal.
Tokens tokenise(const ErrorLocation& where);

TokenAnalysis analyseToken(ek::string_view token, SymbolTable& symbols);

}  // namespace eskarn::script
