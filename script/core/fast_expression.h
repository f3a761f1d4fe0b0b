// Compiled expressions: a token range turned into a tree once, when its line is prepared.
//
// The grammar is that of the token-stream evaluator without array and table literals and `...`. A range that
// does not compile is no error; it stays invalid and is evaluated from its tokens.
#pragma once

#include "script/core/tokens.h"
#include "script/core/value.h"

namespace eskarn::script {

enum class FastExprNodeKind : uint8_t {
    Constant,
    VariableRef,
    Index,  // left[right]
    Call,   // left(arguments)
    Negate,
    Not,
    Length,
    And,
    Or,
    Binary,  // left op right
};

// Nodes name each other by their distance in bytes, so an expression can be copied freely.
struct FastExprNode {
    const FastExprNode& left() const { return *at(leftDistance); }
    const FastExprNode& right() const { return *at(rightDistance); }
    bool isLeaf() const { return kind <= FastExprNodeKind::VariableRef; }
    bool isOperator() const { return kind >= FastExprNodeKind::And; }  // And, Or or Binary

    // A call's arguments form a chain that starts at its right operand.
    const FastExprNode* firstArgument() const { return argumentCount != 0 ? &right() : nullptr; }
    const FastExprNode* nextArgument() const { return nextDistance != 0 ? at(nextDistance) : nullptr; }

    // Operators that take each other as left operands form a chain, as tall as it is long: 1 + 2 + 3 is
    // (1 + 2) + 3. The evaluators recurse into the short chains that nearly all expressions are made of, and
    // walk a long one in a loop, down by left() and up by enclosingOperator(), so that its length costs no
    // stack.
    const FastExprNode& enclosingOperator() const { return *at(nextDistance); }

    const FastExprNode* at(int32_t distance) const {
        return reinterpret_cast<const FastExprNode*>(reinterpret_cast<const char*>(this) + distance);
    }

    FastExprNodeKind kind = FastExprNodeKind::Constant;
    BinaryOperatorKind op = BinaryOperatorKind::None;
    bool containsCall = false;
    bool precedesCall = false;     // a call that runs later in the expression could change this node's value
    bool pathDependent = false;    // the scalar and the value evaluator may disagree on this subtree
    bool intShaped = false;        // only int constants, names, elements, lengths and int operators
    bool hasLeafOperands = false;  // a Binary of two constants or names
    bool continuesChain = false;   // an operator above the first few of a long chain
    int32_t leftDistance = 0;
    int32_t rightDistance = 0;
    int32_t nextDistance = 0;  // a call argument's next one, or an operator's enclosing one in a chain
    uint32_t argumentCount = 0;
    Symbol* symbol = nullptr;
    Variable constant;
};

// The operator of the chain that `top` heads which the loop evaluates first, as any other node: the one
// whose left operand is no operator or only a short chain.
inline const FastExprNode& lowestOfChain(const FastExprNode& top) {
    const FastExprNode* link = &top;
    while (link->continuesChain) link = &link->left();
    return *link;
}

// The value of the chain that `top` heads, in a loop: `lowest(node)` gives that of its lowest operator, and
// `step(node, left)` that of each operator above it, from the value of its left operand.
template <typename Lowest, typename Step>
[[gnu::always_inline]] inline auto foldChain(const FastExprNode& top, Lowest lowest, Step step) {
    const FastExprNode* link = &lowestOfChain(top);
    auto value = lowest(*link);
    while (link != &top) {
        link = &link->enclosingOperator();
        value = step(*link, ek::move(value));
    }
    return value;
}

struct FastExpression {
    bool valid() const { return !nodes.empty(); }
    const FastExprNode& root() const { return nodes.back(); }
    bool isCall() const { return valid() && root().kind == FastExprNodeKind::Call; }

    ek::vector<FastExprNode> nodes;  // operands before their operator
};

struct TokenRange {
    size_t begin = 0;
    size_t end = 0;
};

FastExpression compileFastExpressionRange(const Tokens& tokens, const ek::vector<TokenAnalysis>& analyses,
                                          TokenRange range);

}  // namespace eskarn::script
