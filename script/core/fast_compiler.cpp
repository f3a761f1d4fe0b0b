// Compiles a token range into a FastExpression, by precedence climbing. It gives up without a word at
// anything it does not know, and leaves reporting to the token-stream evaluator.
#include "script/core/fast_expression.h"

namespace eskarn::script {
namespace {

using enum FastExprNodeKind;

// The most operators of a chain that the evaluators take by recursion, which is quicker than the loop.
constexpr size_t kLongestRecursiveChain = 16;

// Nodes are laid out operands first, so the root of a subtree comes after its parts and `1 + 2 *
// 3` becomes 1, 2, 3, *, +. Links are distances in bytes between nodes rather than pointers, so
// they stay right when the finished list is moved. A parse function that returns false spoils the
// whole expression, so nothing is rolled back.
class Parser {
public:
    Parser(const Tokens& tokens, const ek::vector<TokenAnalysis>& analyses, TokenRange range)
        : tokens_(tokens), analyses_(analyses), position_(range.begin), end_(range.end) {}

    FastExpression compile() {
        if (!reserveNodes() || !parseExpression(kLowestPrecedence) || position_ != end_) return {};
        bool callFollows = false;
        // Walks backwards so that each node learns whether a Call comes later in the list. In `a +
        // f(b)` the nodes a, f and b are marked, but the Call and the + are not. Constants stay
        // unmarked.
        for (size_t i = nodes_.size(); i-- > 0;) {
            nodes_[i].precedesCall = callFollows && nodes_[i].kind != Constant;
            nodes_[i].hasLeafOperands =
                nodes_[i].kind == Binary && nodes_[i].left().isLeaf() && nodes_[i].right().isLeaf();
            callFollows |= nodes_[i].kind == Call;
        }
        return {ek::move(nodes_)};
    }

private:
    // No token makes more than one node.
    bool reserveNodes() {
        constexpr size_t kMostNodes = INT32_MAX / sizeof(FastExprNode);  // what a distance can span
        // With the whole count reserved here, adding a node never has to allocate, so a lack of
        // memory shows up as a quiet refusal.
        return end_ - position_ <= kMostNodes && nodes_.try_reserve(end_ - position_);
    }

    // Each parse function leaves the root of what it read as the last node, or returns false.
    bool parseExpression(int minPrecedence) {
        if (!ek::stack_has_room() || !parseOperand()) return false;
        while (position_ < end_) {
            const BinaryOperatorKind op = analyses_[position_].binaryOperator;
            // A token that is no operator has precedence 0, below every minimum, so it ends the
            // loop too. In `1 - 2 - 3` the right side of the first minus is read with minimum 6,
            // so the second minus, at 5, is left to this loop and groups to the left.
            if (binaryOperatorPrecedence(op) < minPrecedence) break;
            ++position_;
            const size_t left = last();
            if (!parseExpression(rightOperandPrecedence(op))) return false;
            addBinary(op, left);
        }
        return true;
    }

    bool parseOperand() {
        if (position_ >= end_) return false;
        if (match('+')) return parseExpression(kPrefixPrecedence);
        if (match('-')) return parsePrefix(Negate);
        if (match('!')) return parsePrefix(Not);
        if (match('#')) return parsePrefix(Length);
        if (match('(')) return parseExpression(kLowestPrecedence) && match(')') && parsePostfix();

        const TokenAnalysis& token = analyses_[position_++];
        if (token.tokenClass == TokenClass::Not) {
            // A `not` that ends the range, or stands before a `)` or a binary operator, falls
            // through and becomes a leaf.
            if (position_ < end_ && !isStandaloneNotBoundary(tokens_[position_])) return parsePrefix(Not);
        } else if (token.tokenClass != TokenClass::Name && token.constant.isNil()) {
            return false;
        }
        FastExprNode& leaf = nodes_.emplace_back();
        if (token.tokenClass == TokenClass::Name) {
            leaf.kind = VariableRef;
            leaf.symbol = token.symbol;
        }
        leaf.constant = token.constant;
        leaf.intShaped = leaf.kind == VariableRef || leaf.constant.isInt() || leaf.constant.isBool();
        return parsePostfix();
    }

    bool parsePrefix(FastExprNodeKind kind) {
        if (!parseExpression(kPrefixPrecedence)) return false;
        // Both links go to the one operand, so addNode can combine the flags of left and right
        // without a special case.
        FastExprNode& node = addNode(kind, last(), last());
        node.pathDependent |= kind == Not;
        node.intShaped = kind == Length || (kind == Negate && node.left().intShaped);
        return true;
    }

    bool parsePostfix() {
        for (;;) {
            const size_t base = last();
            if (match('[')) {
                if (!parseExpression(kLowestPrecedence) || !match(']')) return false;
                addNode(Index, base, last()).intShaped = true;
            } else if (match('(')) {
                if (!parseCall(base)) return false;
            } else {
                return true;
            }
        }
    }

    bool parseCall(size_t callee) {
        ek::vector<size_t> arguments;
        bool pathDependent = false;
        while (!match(')')) {
            if (!arguments.empty() && !match(',')) return false;
            if (!parseExpression(kLowestPrecedence)) return false;
            // Links each argument to the next, since the call node itself reaches only the callee
            // and the first argument.
            if (!arguments.empty())
                nodes_[arguments.back()].nextDistance = distance(arguments.back(), last());
            arguments.push_back(last());
            pathDependent |= nodes_.back().pathDependent;
        }
        // Without arguments the right link repeats the callee, and an argumentCount of 0 tells the
        // two cases apart.
        FastExprNode& call = addNode(Call, callee, arguments.empty() ? callee : arguments[0]);
        call.argumentCount = static_cast<uint32_t>(arguments.size());
        call.containsCall = true;
        // addNode has seen only the callee and the first argument; in `f(a, b and c)` the mark
        // comes from the second.
        call.pathDependent |= pathDependent;
        return true;
    }

    void addBinary(BinaryOperatorKind op, size_t left) {
        using Op = BinaryOperatorKind;
        FastExprNode& node = addNode(op == Op::And ? And : op == Op::Or ? Or : Binary, left, last());
        node.op = op;
        if (nodes_[left].isOperator()) {
            node.continuesChain = isLongChain(nodes_[left]);
            // Points up to the new node, so a chain can be followed from its innermost operator
            // outwards.
            nodes_[left].nextDistance = distance(left, last());
        }
        node.pathDependent |= node.kind != Binary || op == Op::Power;
        node.intShaped = op >= Op::Add && op != Op::Divide && op != Op::Power && node.left().intShaped &&
                         node.right().intShaped;
    }

    static bool isLongChain(const FastExprNode& top) {
        const FastExprNode* link = &top;
        // Looks at 16 operators at most, so the cost per operator stays bounded however long the
        // chain is. The 17th operator of `a + b + c ...` is the first to be marked.
        for (size_t length = 1; link->isOperator(); ++length, link = &link->left()) {
            if (length == kLongestRecursiveChain) return true;
        }
        return false;
    }

    FastExprNode& addNode(FastExprNodeKind kind, size_t left, size_t right) {
        FastExprNode& node = nodes_.emplace_back();
        node.kind = kind;
        node.leftDistance = distance(last(), left);
        node.rightDistance = distance(last(), right);
        node.containsCall = node.left().containsCall || node.right().containsCall;
        node.pathDependent = node.left().pathDependent || node.right().pathDependent;
        return node;
    }

    bool match(char punctuation) {
        const bool found = position_ < end_ && analyses_[position_].punctuation == punctuation;
        position_ += found;
        return found;
    }

    size_t last() const { return nodes_.size() - 1; }
    static int32_t distance(size_t from, size_t to) {
        // When `to` is the earlier node, the subtraction wraps round in size_t and the cast makes
        // it negative: two nodes back is minus twice the node size.
        return static_cast<int32_t>((to - from) * sizeof(FastExprNode));
    }

    const Tokens& tokens_;
    const ek::vector<TokenAnalysis>& analyses_;
    size_t position_;
    size_t end_;
    ek::vector<FastExprNode> nodes_;
};

}  // namespace

FastExpression compileFastExpressionRange(const Tokens& tokens, const ek::vector<TokenAnalysis>& analyses,
                                          TokenRange range) {
    return Parser(tokens, analyses, range).compile();
}

}  // namespace eskarn::script
