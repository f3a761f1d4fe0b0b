// Expressions. From the weakest binding to the strongest:
//
//     or    and    == ~= < <= > >=    + - ..    * / %    unary - not #    calls, fields, indexing
//
// Parentheses leave no node behind: (f()) is still a call with all its results, and (x) = 1 assigns.

#include "lua/syntax/parser.h"
#include "runtime/base/cstdlib.h"
#include "runtime/base/digits.h"

namespace eskarn::lua {
namespace {

using enum TokenKind;

ExprPtr makeBinary(ExprPtr left, TokenKind op, ExprPtr right, uint32_t line) {
    auto binary = ek::make_shared<BinaryExpr>(line);
    binary->op = op;
    binary->left = ek::move(left);
    binary->right = ek::move(right);
    return binary;
}

}  // namespace

ExprList Parser::parseExpressionList() {
    ExprList expressions;
    do {
        expressions.push_back(parseExpression());
    } while (match(Comma));
    return expressions;
}

ExprPtr Parser::parseLeftGrouping(Kinds operators, ExprPtr (Parser::*parseOperand)()) {
    ExprPtr left = (this->*parseOperand)();
    for (size_t links = 0; match(operators); addChainLink(links)) {
        const Token& op = previous();
        ExprPtr right = (this->*parseOperand)();
        const bool isLogical = op.kind == Or || op.kind == And;
        left = makeBinary(ek::move(left), op.kind, ek::move(right), isLogical ? previous().line : op.line);
    }
    return left;
}

ExprPtr Parser::parseExpression() {
    return parseLeftGrouping({Or}, &Parser::parseAnd);
}

ExprPtr Parser::parseAnd() {
    return parseLeftGrouping({And}, &Parser::parseComparison);
}

ExprPtr Parser::parseComparison() {
    return parseLeftGrouping({Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual}, &Parser::parseConcat);
}

// ".." takes the whole rest of its level, so a - b .. c - d is (a - b) .. (c - d).
ExprPtr Parser::parseConcat() {
    ExprPtr left = parseLeftGrouping({Plus, Minus}, &Parser::parseFactor);
    if (!match(DotDot)) return left;
    const uint32_t line = previous().line;
    return makeBinary(ek::move(left), DotDot, parseConcat(), line);
}

ExprPtr Parser::parseFactor() {
    return parseLeftGrouping({Star, Slash, Percent}, &Parser::parseUnary);
}

ExprPtr Parser::parseUnary() {
    requireRoomToNest();  // every way of nesting an expression passes through here
    if (!match({Minus, Not, Hash})) return parsePrefixExpression();
    auto unary = ek::make_shared<UnaryExpr>(previous().line);
    unary->op = previous().kind;
    unary->operand = parseUnary();
    return unary;
}

ExprPtr Parser::parsePrefixExpression() {
    ExprPtr expression = parsePrimary();
    for (size_t links = 0;; addChainLink(links)) {
        if (match(Dot)) {
            expression = parseField(ek::move(expression));
        } else if (match(LeftBracket)) {
            expression = parseIndex(ek::move(expression));
        } else if (match(Colon)) {
            expression = parseMethodCall(ek::move(expression));
        } else if (peek().kind == LeftParen) {
            expression = parseCall(ek::move(expression));
        } else {
            return expression;
        }
    }
}

ExprPtr Parser::parsePrimary() {
    const Token& token = advance();
    switch (token.kind) {
        case Integer: return makeLiteral(integerOf(token), token.line);
        case Float: return makeLiteral(Value::makeFloat(strtod(token.text.c_str(), nullptr)), token.line);
        case String: return makeLiteral(intern(token.text), token.line);
        case True:
        case False: return makeLiteral(Value::makeBoolean(token.kind == True), token.line);
        case Nil: return makeLiteral(Value(), token.line);
        case Identifier: return makeVariable(token);
        case LeftBrace: return parseTable(token.line);
        case Function: return parseFunctionBody(token.line);
        case LeftParen: {
            ExprPtr inner = parseExpression();
            consume(RightParen, "expected ')' after expression");
            return inner;
        }
        default: errorAt(token, "expected expression");
    }
}

// A hexadecimal literal is a bit pattern of at most 64 bits, so sixteen digits f are -1; a decimal one
// must fit the signed range. Either way a literal that does not fit is refused, never read as another
// number.
Value Parser::integerOf(const Token& token) const {
    const char* text = token.text.c_str();
    if (text[1] == 'x' || text[1] == 'X') {
        const ek::DigitRun pattern = ek::read_digits(text + 2, token.text.end(), 16);
        if (pattern.wrapped) errorAt(token, "integer literal is out of range");
        return Value::makeInteger(static_cast<long long>(pattern.value));
    }
    ek_errno = 0;
    const long long value = strtoll(text, nullptr, 10);
    if (ek_errno != 0) errorAt(token, "integer literal is out of range");
    return Value::makeInteger(value);
}

ExprPtr Parser::parseField(ExprPtr object) {
    return makeField(ek::move(object), consumeName("expected field name after '.'"));
}

ExprPtr Parser::parseIndex(ExprPtr object) {
    auto index = ek::make_shared<IndexExpr>(previous().line);
    index->object = ek::move(object);
    index->key = parseExpression();
    consume(RightBracket, "expected ']' after index expression");
    return index;
}

ExprPtr Parser::parseCall(ExprPtr callee) {
    auto call = ek::make_shared<CallExpr>(peek().line);
    call->callee = ek::move(callee);
    call->arguments = parseArguments();
    return call;
}

ExprPtr Parser::parseMethodCall(ExprPtr receiver) {
    const Token& name = consumeName("expected method name after ':'");
    auto call = ek::make_shared<CallExpr>(name.line);
    call->receiver = ek::move(receiver);
    call->methodName = intern(name.text);
    call->arguments = parseArguments();
    return call;
}

ExprList Parser::parseArguments() {
    consume(LeftParen, "expected '(' before arguments");
    ExprList arguments;
    if (peek().kind != RightParen) arguments = parseExpressionList();
    consume(RightParen, "expected ')' after arguments");
    return arguments;
}

ExprPtr Parser::parseTable(uint32_t line) {
    auto table = ek::make_shared<TableExpr>(line);
    while (peek().kind != RightBrace) {
        table->fields.push_back(parseTableField());
        if (!match({Comma, Semicolon})) break;
    }
    consume(RightBrace, "expected '}' after table constructor");
    return table;
}

TableExpr::Field Parser::parseTableField() {
    TableExpr::Field field;
    field.line = peek().line;
    if (match(LeftBracket)) {
        field.key = parseExpression();
        consume(RightBracket, "expected ']' after table key");
        consume(Assign, "expected '=' after table key");
    } else if (peek().kind == Identifier && tokens[current + 1].kind == Assign) {
        field.key = makeLiteral(intern(advance().text), field.line);
        advance();
    }
    field.value = parseExpression();
    return field;
}

ek::shared_ptr<FunctionExpr> Parser::parseFunctionBody(uint32_t line) {
    auto function = ek::make_shared<FunctionExpr>(line);
    function->self = function;
    consume(LeftParen, "expected '(' after function name");
    if (peek().kind != RightParen) {
        do {
            function->parameters.push_back(consumeName("expected parameter name").text);
        } while (match(Comma));
    }
    consume(RightParen, "expected ')' after parameter list");
    function->body = parseBlockThroughEnd("expected 'end' after function body");
    return function;
}

}  // namespace eskarn::lua
