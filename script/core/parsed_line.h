// One statement, with everything about it that can be known before it runs.
#pragma once

#include "script/core/builtin_id.h"
#include "script/core/fast_expression.h"
#include "script/core/scopes.h"
#include "script/core/tokens.h"

namespace eskarn::script {

enum class ScriptLineKind : uint8_t {
    Empty,
    Statement,
    If,
    ElseIf,
    Else,
    End,
    While,
    Repeat,
    Until,
    For,
    Function,
    DecayFunction,
    NativeFunction,
    LocalFunction,
    Return,
    Break,
};

// An expression inside an assignment: compiled when possible, else read from these tokens.
struct AssignedRange {
    TokenRange range;
    FastExpression compiled;
};

struct ParsedAssignmentTarget {
    size_t nameTokenIndex = 0;
    Symbol* name = nullptr;
    ek::vector<AssignedRange> indexes;
};

// The value of `x = name(arguments)`. Unlike those of other calls, these arguments are tried as scalars.
struct FastCallExpression {
    bool valid() const { return callee != nullptr; }

    Symbol* callee = nullptr;
    ek::vector<FastExpression> args;
};

struct ParsedScriptLine {
    static constexpr size_t kNoLine = SIZE_MAX;

    // Empty past the end of the line.
    ek::string_view tokenAt(size_t index) const {
        return index < tokens.size() ? ek::string_view(tokens[index]) : ek::string_view();
    }
    ek::string_view tokenOr(size_t index, ek::string_view fallback) const {
        return index < tokens.size() ? ek::string_view(tokens[index]) : fallback;
    }

    bool isPunctuation(size_t index, char byte) const {
        return index < analyses.size() && analyses[index].punctuation == byte;
    }
    // Null unless the token is spelled like a name.
    Symbol* nameAt(size_t index) const { return index < analyses.size() ? analyses[index].symbol : nullptr; }

    bool isAssignment() const { return !assignmentTargets.empty(); }
    bool isNumericFor() const { return tokens.size() >= 4 && nameAt(1) && isPunctuation(2, '='); }

    bool isFunctionDeclaration() const {
        return kind >= ScriptLineKind::Function && kind <= ScriptLineKind::LocalFunction;
    }
    bool closesBlock() const {
        using enum ScriptLineKind;
        return kind == ElseIf || kind == Else || kind == End || kind == Until;
    }
    bool hasOneNameAndValue() const {
        return assignmentTargets.size() == 1 && assignmentTargets[0].indexes.empty() && values.size() == 1;
    }
    bool isSimpleAssignment() const {
        return hasOneNameAndValue() && (values[0].compiled.valid() || directCall.valid());
    }

    // For a line of an `if` chain: the line after its body.
    size_t branchEnd() const { return nextBranch != kNoLine ? nextBranch : endLine; }

    ek::string text;
    size_t sourceLine = 0;  // from 0
    Tokens tokens;

    // The rest is filled in by prepareParsedLines.
    ek::vector<TokenAnalysis> analyses;  // one per token
    ScriptLineKind kind = ScriptLineKind::Empty;
    size_t endLine = kNoLine;     // the line that closes the block this line opens or continues
    size_t nextBranch = kNoLine;  // the next `elseif` or `else` of the same chain

    ScopeTarget scopeTarget = ScopeTarget::Nearest;
    BinaryOperatorKind compoundOperator = BinaryOperatorKind::None;  // None for a plain `=`
    ek::vector<ParsedAssignmentTarget> assignmentTargets;
    ek::vector<AssignedRange> values;  // none for a bare `local a, b`
    FastCallExpression directCall;
    bool extendsItsTarget = false;  // s = s + ...

    FastExpression conditionExpr;
    FastExpression statementExpr;
    ek::vector<FastExpression> returnExprs;  // none unless every value compiled

    ek::vector<FastExpression> forBounds;       // start, limit and any step; none unless all compiled
    FastExpression forInExpr;                   // the iterator, or the argument of forInIterator
    bool iteratesOneCall = false;               // for ... in name(argument)
    BuiltinId forInIterator = BuiltinId::None;  // when that name is `pairs` or `ipairs`
};

// Lines read from an ESBC file are evaluated from their tokens alone.
enum class Expressions { Compiled, TokensOnly };

// Reports nothing: a malformed line is left to fail when it runs, an unclosed block keeps its links unset.
void prepareParsedLines(ek::vector<ParsedScriptLine>& lines, SymbolTable& symbols, Expressions expressions);

}  // namespace eskarn::script
