// The expression grammar, by precedence climbing.
#include "script/core/token_evaluator.h"

#include "script/core/value_buffer.h"

namespace eskarn::script {

// The entries of {...}: an array until the first keyed entry makes it a table.
class TokenEvaluator::TableLiteral {
public:
    void addPositional(Variable value) {
        // Only positional entries advance the counter: in `{5, x: 1, 6}` the 6 goes under key 2.
        setIndexedValue(container_, Variable(++positionalCount_), ek::move(value), true);
    }
    void addKeyed(const Variable& key, Variable value) {
        promoteArrayVariableToTable(container_);
        setIndexedValue(container_, key, ek::move(value), true);
    }
    Variable take() { return ek::move(container_); }

private:
    Variable container_ = Variable::makeArray();
    int positionalCount_ = 0;
};

Variable TokenEvaluator::evaluateExpression() {
    // The tokeniser makes no empty tokens, but an ESBC file may hold them.
    while (!atEnd() && line_.tokens[position_].empty()) ++position_;
    return parse(kLowestPrecedence);
}

bool TokenEvaluator::acceptWord(ek::string_view word) {
    const bool found = line_.tokenAt(position_) == word;
    position_ += found;
    return found;
}

Symbol* TokenEvaluator::acceptName() {
    Symbol* name = line_.nameAt(position_);
    position_ += name != nullptr;
    return name;
}

void TokenEvaluator::reject(ek::string_view message, ek::string_view fallback) const {
    vm_.throwError(message, line_.tokenOr(position_, fallback));
}

// Reads an operand, then folds in each operator that binds at least as tightly as `minPrecedence`.
// In `1 + 2 * 3` the right side of `+` is a parse of its own, which takes the tighter `*` first,
// so 2 * 3 is ready before the addition. A looser operator is left for the caller's loop.
Variable TokenEvaluator::parse(int minPrecedence) {
    // Brackets, prefixes, arguments and right operands all recurse through here, so this one check
    // covers every kind of nesting.
    checkStackRoom();
    Variable left = parseOperand();
    while (!atEnd()) {
        const BinaryOperatorKind op = line_.analyses[position_].binaryOperator;
        if (binaryOperatorPrecedence(op) < minPrecedence) break;
        ++position_;
        if (op != BinaryOperatorKind::Or && op != BinaryOperatorKind::And) {
            const Variable right = parse(rightOperandPrecedence(op));
            if (evaluating()) applyBinaryOperator(left, op, right);
        } else if (isTruthy(left) == (op == BinaryOperatorKind::Or)) {
            skipExpression(rightOperandPrecedence(op));
        } else {
            left = parse(rightOperandPrecedence(op));
        }
    }
    return left;
}

void TokenEvaluator::skipExpression(int minPrecedence) {
    // The old state is restored, not cleared, so that a skipped operand nested in another does not
    // switch evaluation back on for the rest of the outer one.
    const bool wasSkipping = ek::exchange(skipping_, true);
    parse(minPrecedence);
    skipping_ = wasSkipping;
}

Variable TokenEvaluator::parseOperand() {
    if (atEnd()) reject("Unexpected end of expression");
    const TokenAnalysis& token = line_.analyses[position_];
    const char prefix = token.punctuation;
    if (prefix == '+' || prefix == '-' || prefix == '#' || prefix == '!') {
        consume();
        return parsePrefixed(prefix);
    }
    if (token.tokenClass != TokenClass::Not) return parsePrimary();
    // A `not` before a boundary token is the value nil; before anything else it negates like `!`.
    // It is stepped over without consume, so it is not put on record for errors.
    return isStandaloneNotBoundary(line_.tokenAt(++position_)) ? Variable() : parsePrefixed('!');
}

Variable TokenEvaluator::parsePrefixed(char prefix) {
    // The operand is read before the test for evaluation, because its tokens must be passed even
    // when its value is not wanted.
    Variable operand = parse(kPrefixPrecedence);
    // `+` checks nothing: `+"a"` is the string itself.
    if (!evaluating() || prefix == '+') return operand;
    if (prefix == '!') return Variable(!isTruthy(operand));
    if (prefix == '#') return Variable(arrayLength(operand));
    if (!operand.isNumeric()) vm_.throwError(kNegateNeedsNumber, *vm_.currentTokenText);
    return negateVariable(operand);
}

Variable TokenEvaluator::parsePrimary() {
    const TokenAnalysis& token = line_.analyses[position_];
    consume();
    Variable value =
        token.tokenClass == TokenClass::Name ? vm_.scopes.resolveVariable(token.symbol) : parseLiteral(token);
    // A number, a bool word or `...` takes no call or index, so the bracket in `5 [1]` is left to
    // the caller. Class Other covers the bracketed forms, as in `[7, 8][1]` or `(f)(x)`.
    const bool takesSuffixes = token.tokenClass == TokenClass::Name ||
                               token.tokenClass == TokenClass::String ||
                               token.tokenClass == TokenClass::Other;
    if (takesSuffixes || skipping_) parseSuffixes(value);
    return value;
}

// Any primary but a name; its first token has been consumed.
Variable TokenEvaluator::parseLiteral(const TokenAnalysis& token) {
    // Numbers, strings and bool words end here with the value worked out when the line was
    // analysed.
    if (!token.constant.isNil()) return token.constant;
    if (token.punctuation == '[') return parseArrayLiteral();
    if (token.punctuation == '{') return parseTableLiteral();
    if (token.punctuation == '(') {
        Variable inner = parse(kLowestPrecedence);
        if (!match(')')) vm_.throwError("Expected closing parenthesis", ")");
        return inner;
    }
    if (token.tokenClass == TokenClass::Varargs) {
        // Outside any call with varargs, `...` is nil and no error.
        if (vm_.varargStack.empty()) return {};
        return Variable::makeMulti(copyOfValues(vm_.varargStack.back()));
    }
    // Reached by a token that cannot start an operand, such as `)` or `==`.
    vm_.throwError("Unknown token: " + *vm_.currentTokenText, *vm_.currentTokenText);
}

Variable TokenEvaluator::parseArrayLiteral() {
    ValueBuffer elements;
    // The test at the top accepts both `[]` and a trailing comma, as in `[1, 2,]`.
    while (!match(']')) {
        elements.push(parse(kLowestPrecedence));
        if (match(']')) break;
        if (!match(',')) reject("Expected ',' or ']' in array literal", "]");
    }
    return Variable(copyOfValues(elements.values()));
}

Variable TokenEvaluator::parseTableLiteral() {
    // Handled apart, since a TableLiteral without keyed entries would yield an array, and `{}` has
    // to be a table.
    if (match('}')) return Variable::makeTable();
    TableLiteral table;
    do {
        parseTableEntry(table);
        if (match('}')) break;
        if (!match(',')) reject("Expected ',' or '}' in table literal", "}");
    } while (!match('}'));
    return table.take();
}

void TokenEvaluator::parseTableEntry(TableLiteral& table) {
    if (atEnd()) reject("Unexpected end of table literal");
    Variable key;
    // A leading `[` always opens a key, so `{[1, 2]}` is rejected at its comma, while `{([1, 2])}`
    // holds an array as a positional entry.
    if (accept('[')) {
        key = parse(kLowestPrecedence);
        if (!match(']')) reject("Expected ']' after table key", "]");
    } else if (line_.isPunctuation(position_ + 1, ':') || line_.isPunctuation(position_ + 1, '=')) {
        // A bare word or number is the key as it is spelled.
        const TokenAnalysis& token = line_.analyses[position_];
        const bool isBare = token.isIdentifier() || token.tokenClass == TokenClass::Number;
        if (!isBare && token.tokenClass != TokenClass::String && evaluating()) reject("Invalid table key");
        // `{007: 1}` uses the string "007" as its key, where `{[007]: 1}` uses the number 7.
        key = isBare ? Variable(line_.tokens[position_]) : token.constant;
        ++position_;
    } else {
        return table.addPositional(parse(kLowestPrecedence));
    }
    if (!match(':') && !match('=')) reject("Expected ':' after table key", ":");
    Variable value = parse(kLowestPrecedence);
    if (evaluating()) table.addKeyed(key, ek::move(value));
}

// Each round replaces `value` with its result, so `t[1](2)` indexes first and then calls what it
// found.
void TokenEvaluator::parseSuffixes(Variable& value) {
    for (;;) {
        if (match('(')) {
            parseCall(value);
        } else if (match('[')) {
            parseIndex(value);
        } else {
            return;
        }
    }
}

void TokenEvaluator::parseIndex(Variable& container) {
    const Variable key = parse(kLowestPrecedence);
    if (!match(']')) vm_.throwError("Expected closing bracket", "]");
    if (evaluating()) container = vm_.getIndexedValue(container, key);
}

void TokenEvaluator::parseCall(Variable& callee) {
    ValueBuffer arguments;
    for (bool closed = match(')'); !closed;) {
        arguments.push(parse(kLowestPrecedence));
        closed = match(')');
        // After a comma another argument must follow: in `f(1,)` the next round meets `)` as an
        // operand and fails, unlike a trailing comma in a literal.
        if (!closed && !match(',')) reject("Expected ',' or ')' after function argument", ")");
    }
    // Asked after the arguments, since one of them may have raised a soft error; the call is then
    // left out.
    if (evaluating()) callee = vm_.invokeCallableFast(callee, arguments.values());
}

}  // namespace eskarn::script
