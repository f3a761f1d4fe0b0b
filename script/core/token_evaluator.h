// The token-stream evaluator: parses and evaluates in one pass, straight from a line's tokens.
//
// It knows the whole expression grammar and reports its syntax errors, so it serves wherever an expression
// has no compiled form. Only nil and false are false here, and a callee is evaluated before its arguments.
#pragma once

#include "script/core/interpreter.h"

namespace eskarn::script {

class TokenEvaluator {
public:
    TokenEvaluator(EskarnScript& vm, const ParsedScriptLine& line, size_t position)
        : vm_(vm), line_(line), position_(position) {}

    // Stops after one expression, whatever follows it.
    Variable evaluateExpression();
    bool evaluateCondition() { return isTruthy(evaluateExpression()); }

    // For the statement around the expressions. These leave no token on record for errors.
    size_t position() const { return position_; }
    bool atEnd() const { return position_ >= line_.tokens.size(); }
    bool accept(char punctuation) {
        const bool found = line_.isPunctuation(position_, punctuation);
        position_ += found;
        return found;
    }
    bool acceptWord(ek::string_view word);
    Symbol* acceptName();

    // A script error near the token at the position, or near `fallback` at the end of the line.
    [[noreturn]] void reject(ek::string_view message, ek::string_view fallback = "EOF") const;

    // Rejects a token that is left over, unless a soft error has cut the statement short already.
    void expectEnd(ek::string_view message) const {
        if (!atEnd() && !vm_.shouldAbortForSoftRaisedError()) reject(message);
    }

private:
    class TableLiteral;

    Variable parse(int minPrecedence);
    Variable parseOperand();
    Variable parsePrefixed(char prefix);
    Variable parsePrimary();
    Variable parseLiteral(const TokenAnalysis& token);
    Variable parseArrayLiteral();
    Variable parseTableLiteral();
    void parseTableEntry(TableLiteral& table);
    void parseSuffixes(Variable& value);
    void parseIndex(Variable& container);
    void parseCall(Variable& callee);
    void skipExpression(int minPrecedence);

    void consume() { vm_.currentTokenText = &line_.tokens[position_++]; }
    bool match(char punctuation) {
        const bool found = line_.isPunctuation(position_, punctuation);
        if (found) consume();
        return found;
    }

    // False over an operand that `and` or `or` skips, and after a soft error: then only the syntax is read.
    bool evaluating() const { return !skipping_ && !vm_.shouldAbortForSoftRaisedError(); }

    EskarnScript& vm_;
    const ParsedScriptLine& line_;
    size_t position_;
    bool skipping_ = false;
};

}  // namespace eskarn::script
