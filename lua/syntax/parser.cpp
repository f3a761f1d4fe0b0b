// What the statement and expression parsers share: the token cursor and the smallest node builders.

#include "lua/syntax/parser.h"

#include "lua/values/operators.h"

#include "runtime/base/stack_guard.h"

namespace eskarn::lua {

bool Parser::check(Kinds kinds) const {
    for (const TokenKind kind : kinds) {
        if (peek().kind == kind) return true;
    }
    return false;
}

bool Parser::match(Kinds kinds) {
    if (!check(kinds)) return false;
    advance();
    return true;
}

const Token& Parser::advance() {
    const Token& token = peek();
    if (token.kind != TokenKind::EndOfFile) ++current;
    return token;
}

const Token& Parser::consume(TokenKind kind, const char* message) {
    if (peek().kind != kind) errorAt(peek(), message);
    return advance();
}

void Parser::errorAt(const Token& token, const char* message) const {
    failParse(chunkName, token.line, token.column, message);
}

void Parser::requireRoomToNest() const {
    if (!ek::stack_has_room()) errorAt(peek(), kNestedTooDeeply);
}

// A chain such as a + b + c or a.b.c is parsed in a loop, but every link makes the tree one level deeper.
void Parser::addChainLink(size_t& links) const {
    constexpr size_t kLongestChain = 32'000;
    if (++links > kLongestChain) errorAt(peek(), kNestedTooDeeply);
}

void Parser::skipSemicolons() {
    while (match(TokenKind::Semicolon)) continue;
}

ExprPtr Parser::makeLiteral(Value value, uint32_t line) {
    auto literal = ek::make_shared<LiteralExpr>(line);
    literal->value = ek::move(value);
    return literal;
}

ExprPtr Parser::makeVariable(const Token& name) {
    auto variable = ek::make_shared<VariableExpr>(name.line);
    variable->name = name.text;
    return variable;
}

ExprPtr Parser::makeField(ExprPtr object, const Token& name) {
    auto field = ek::make_shared<FieldExpr>(name.line);
    field->object = ek::move(object);
    field->name = intern(name.text);
    return field;
}

// Equal texts of one chunk share their bytes, so most field lookups end with a comparison of addresses. Names
// are short; a long literal is not worth a second copy as the key, for which there may be no room.
Value Parser::intern(const ek::string& text) {
    constexpr size_t kLongestShared = 4096;
    if (text.size() > kLongestShared) return makeText(text);
    Value& shared = strings[text];
    if (shared.isNil()) shared = Value(text);
    return shared;
}

}  // namespace eskarn::lua
