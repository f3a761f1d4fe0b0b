// Works out, once, what each statement is: its kind, its block links, the shape of an assignment, and the
// compiled forms of its expressions.
#include "script/core/bracket_depths.h"
#include "script/core/parsed_line.h"

namespace eskarn::script {
namespace {

using enum ScriptLineKind;

struct Keyword {
    ek::string_view word;
    ScriptLineKind kind;
};

constexpr Keyword kKeywords[] = {
    {"if", If},         {"elseif", ElseIf}, {"else", Else}, {"end", End},           {"while", While},
    {"repeat", Repeat}, {"until", Until},   {"for", For},   {"function", Function}, {"return", Return},
    {"break", Break},
};

// These count only with `function` right after them: `local function f` is a LocalFunction, but
// `local x = 1` is a plain Statement.
constexpr Keyword kWordsBeforeFunction[] = {
    {"decay", DecayFunction}, {"native", NativeFunction}, {"local", LocalFunction}};

ScriptLineKind classifyLine(const ParsedScriptLine& line) {
    if (line.tokens.empty()) return Empty;
    for (const Keyword& keyword : kKeywords) {
        if (line.tokenAt(0) == keyword.word) return keyword.kind;
    }
    for (const Keyword& keyword : kWordsBeforeFunction) {
        if (line.tokenAt(0) == keyword.word && line.tokenAt(1) == "function") return keyword.kind;
    }
    return Statement;
}

// None unless the token is one of += -= *= /= \= %= ^=.
BinaryOperatorKind classifyCompoundOperator(ek::string_view token) {
    if (token.size() != 2 || token[1] != '=') return BinaryOperatorKind::None;
    const BinaryOperatorKind op = classifyBinaryOperator(token.substr(0, 1));
    // `<=` also ends in `=`, but its first byte is a comparison. The test relies on the arithmetic
    // kinds standing from Add onwards in the enum, and the others before it.
    return op >= BinaryOperatorKind::Add ? op : BinaryOperatorKind::None;
}

// Fills in one line from its tokens. The analyses must be there already, one per token, and the
// tokens must not change, since their count is taken at the start.
class LinePreparer {
public:
    LinePreparer(ParsedScriptLine& line, Expressions expressions)
        : line_(line), count_(line.tokens.size()), expressions_(expressions) {}

    void prepare() {
        line_.kind = classifyLine(line_);
        // Set before the switch, because prepareAssignment reads the scope to know whether a word
        // stands before the first name.
        if (line_.tokenAt(0) == "native") line_.scopeTarget = ScopeTarget::Function;
        if (line_.tokenAt(0) == "local") line_.scopeTarget = ScopeTarget::Block;
        switch (line_.kind) {
            case Statement:
                // What does not have the shape of an assignment, such as `f(x)`, is taken whole as
                // an expression.
                if (!prepareAssignment()) line_.statementExpr = compile({0, count_});
                break;
            case If:
            case ElseIf:
            case While:
            case Until: line_.conditionExpr = compile({1, count_}); break;
            case For: line_.isNumericFor() ? prepareNumericFor() : prepareGenericFor(); break;
            case Return: line_.returnExprs = compileList({1, count_}); break;
            default: break;
        }
    }

private:
    FastExpression compile(TokenRange range) const {
        // An invalid expression is no error here: it sends the evaluators to the tokens.
        if (expressions_ == Expressions::TokensOnly) return {};
        return compileFastExpressionRange(line_.tokens, line_.analyses, range);
    }

    // The first `terminator` outside all brackets, or the end of the range.
    size_t findExpressionEnd(TokenRange range, char terminator) const {
        BracketDepths brackets;
        size_t position = range.begin;
        for (; position < range.end; ++position) {
            // Tested before the byte is counted, so a closing bracket can be the terminator. For
            // `a[b[1]]`, scanning from `b`, the first `]` only closes the inner bracket and the
            // second one ends the index.
            if (brackets.allClosed() && line_.isPunctuation(position, terminator)) break;
            brackets.count(line_.analyses[position].punctuation);
        }
        return position;
    }

    // The parts of a comma-separated list, which may end in a comma. None when a part is empty.
    ek::vector<TokenRange> splitList(TokenRange list) const {
        ek::vector<TokenRange> parts;
        while (list.begin < list.end) {
            const size_t end = findExpressionEnd(list, ',');
            if (end == list.begin) return {};
            parts.push_back({list.begin, end});
            // Without a further comma this lands one past the end of the list, which is why the
            // loop tests with `<`. For `1, 2,` it lands on the end itself, so the last comma adds
            // no part.
            list.begin = end + 1;
        }
        return parts;
    }

    // All the parts or none.
    ek::vector<FastExpression> compileList(TokenRange list) const {
        ek::vector<FastExpression> compiled;
        for (TokenRange part : splitList(list)) {
            compiled.push_back(compile(part));
            // One part that needs the tokens sends the whole list there. An empty result may
            // therefore mean an empty list or a failed one, and a caller that cares has to look at
            // the range.
            if (!compiled.back().valid()) return {};
        }
        return compiled;
    }

    // Reads `name[index]..., name...` and leaves the position after it. None when it is malformed.
    ek::vector<ParsedAssignmentTarget> readTargets(size_t& position) const {
        ek::vector<ParsedAssignmentTarget> targets;
        while (position < count_) {
            if (!line_.nameAt(position)) return {};
            ParsedAssignmentTarget& target = targets.emplace_back();
            target.nameTokenIndex = position;
            target.name = line_.nameAt(position++);
            while (line_.isPunctuation(position, '[')) {
                const TokenRange index{position + 1, findExpressionEnd({position + 1, count_}, ']')};
                // The first test catches a missing `]`, the second an empty index as in `a[]`.
                if (index.end == count_ || index.end == index.begin) return {};
                target.indexes.push_back({index, compile(index)});
                position = index.end + 1;
            }
            if (!line_.isPunctuation(position, ',')) break;
            ++position;
        }
        return targets;
    }

    bool prepareAssignment() {
        // Skips the leading `local` or `native`.
        size_t position = line_.scopeTarget == ScopeTarget::Nearest ? 0 : 1;
        ek::vector<ParsedAssignmentTarget> targets = readTargets(position);
        if (targets.empty()) return false;
        // Only a block-scoped line may stop after its names, as `local a, b` does; it then has no
        // values. Any other line needs `=` or a compound operator here.
        if (position < count_ || line_.scopeTarget != ScopeTarget::Block) {
            line_.compoundOperator = classifyCompoundOperator(line_.tokenAt(position));
            if (line_.compoundOperator == BinaryOperatorKind::None && !line_.isPunctuation(position, '='))
                return false;
            for (TokenRange value : splitList({position + 1, count_}))
                line_.values.push_back({value, compile(value)});
            if (line_.values.empty()) return false;
        }
        // Set only once the line is known to be an assignment, since isAssignment looks at nothing
        // else. It must also come before the two calls below: hasOneNameAndValue and
        // extendsItsTarget read the targets.
        line_.assignmentTargets = ek::move(targets);
        if (line_.hasOneNameAndValue()) {
            prepareDirectCall(line_.values[0].range);
            line_.extendsItsTarget = extendsItsTarget();
        }
        return true;
    }

    void prepareDirectCall(TokenRange value) {
        // `not (x)` looks like a call, but is a negation.
        if (expressions_ == Expressions::TokensOnly ||
            line_.analyses[value.begin].tokenClass == TokenClass::Not)
            return;
        // The two brackets need not be a pair. In `f(1) + g(2)` the range between them is `1) +
        // g(2`, and this relies on such a range not compiling, which leaves the callee null.
        if (value.end - value.begin < 3 || !line_.isPunctuation(value.begin + 1, '(') ||
            !line_.isPunctuation(value.end - 1, ')')) {
            return;
        }
        const TokenRange arguments{value.begin + 2, value.end - 1};
        line_.directCall.args = compileList(arguments);
        // No compiled arguments is right for `f()` but a failure for anything longer, and the
        // range tells the two apart. Without a callee the direct call is not valid.
        if (arguments.begin == arguments.end || !line_.directCall.args.empty()) {
            line_.directCall.callee = line_.nameAt(value.begin);
        }
    }

    // Follows the left operands down through the additions. For `s = s + a + b` it passes the sum
    // of all three, then `s + a`, and ends at `s`. `s = s` has no addition and `s = a + s` ends at
    // `a`, so neither counts.
    bool extendsItsTarget() const {
        const FastExpression& value = line_.values[0].compiled;
        if (!value.valid() || line_.compoundOperator != BinaryOperatorKind::None) return false;
        const FastExprNode* first = &value.root();
        while (first->op == BinaryOperatorKind::Add) first = &first->left();
        return first != &value.root() && first->symbol == line_.assignmentTargets[0].name;
    }

    void prepareNumericFor() {
        // splitList would let a trailing comma pass, so `for i = 1, 10,` is turned away first and
        // left to its tokens. isNumericFor has made sure of at least four tokens.
        if (line_.isPunctuation(count_ - 1, ',')) return;
        ek::vector<FastExpression> bounds = compileList({3, count_});
        // Any other number of bounds leaves the list empty, and the line is read from its tokens
        // when it runs.
        if (bounds.size() == 2 || bounds.size() == 3) line_.forBounds = ek::move(bounds);
    }

    void prepareGenericFor() {
        // Steps over the names, two tokens at a time. For `for k, v in pairs(t)` it goes from 1 to
        // 3, the last name, and `in` has to follow at 4.
        size_t position = 1;
        while (line_.nameAt(position) && line_.isPunctuation(position + 1, ',')) position += 2;
        if (!line_.nameAt(position) || line_.tokenAt(position + 1) != "in") return;

        TokenRange iterator{position + 2, count_};
        const TokenRange argument{iterator.begin + 2, count_ - 1};
        const TokenRange rest{argument.begin, count_};
        // The bracket opened after the name must close at the last token, which rules out
        // `f(a)(b)`, and no comma may stand outside inner brackets, which rules out `f(a, b)` but
        // not `f(g(a, b))`.
        line_.iteratesOneCall =
            line_.nameAt(iterator.begin) && line_.isPunctuation(iterator.begin + 1, '(') &&
            findExpressionEnd(rest, ')') == argument.end && findExpressionEnd(rest, ',') == count_;
        const BuiltinId id = builtinIdFromName(line_.tokenAt(iterator.begin));
        if (line_.iteratesOneCall && (id == BuiltinId::Pairs || id == BuiltinId::Ipairs)) {
            line_.forInIterator = id;
            // Only what stands between the brackets is compiled; the name survives as
            // forInIterator.
            iterator = argument;
        }
        line_.forInExpr = compile(iterator);
    }

    ParsedScriptLine& line_;
    size_t count_;
    Expressions expressions_;
};

// A closing line that does not fit the innermost open block closes nothing.
void linkBlocks(ek::vector<ParsedScriptLine>& lines) {
    // A block still open: the line that began it, and the latest line of its `if` chain, which is
    // the head itself until an `elseif` or `else` comes.
    struct BlockEntry {
        size_t head;
        size_t lastBranch;
    };
    ek::vector<BlockEntry> open;
    for (size_t index = 0; index < lines.size(); ++index) {
        const ScriptLineKind innermost = open.empty() ? Empty : lines[open.back().head].kind;
        const ScriptLineKind kind = lines[index].kind;
        if (kind == If || kind == While || kind == Repeat || kind == For ||
            lines[index].isFunctionDeclaration()) {
            open.push_back({index, index});
        } else if ((kind == ElseIf || kind == Else) && innermost == If) {
            // The exchange makes this line the latest branch and links the previous one to it.
            lines[ek::exchange(open.back().lastBranch, index)].nextBranch = index;
        } else if ((kind == End && !open.empty()) || (kind == Until && innermost == Repeat)) {
            // Every line of the chain gets the same end. With `if` at 0, `elseif` at 2, `else` at
            // 4 and `end` at 6, the branches link 0 to 2 to 4 and all three get endLine 6. Other
            // blocks have a chain of one.
            for (size_t head = open.back().head; head != ParsedScriptLine::kNoLine;
                 head = lines[head].nextBranch) {
                lines[head].endLine = index;
            }
            open.pop_back();
        }
    }
}

}  // namespace

void prepareParsedLines(ek::vector<ParsedScriptLine>& lines, SymbolTable& symbols, Expressions expressions) {
    for (ParsedScriptLine& line : lines) {
        // Reserved up front, so that running out of room is reported as a failure to compile.
        if (!line.analyses.try_reserve(line.tokens.size())) fail(kNoRoomToCompile);
        for (const ek::string& token : line.tokens) line.analyses.push_back(analyseToken(token, symbols));
        LinePreparer(line, expressions).prepare();
    }
    // Comes last because it needs the kind of every line.
    linkBlocks(lines);
}

}  // namespace eskarn::script
