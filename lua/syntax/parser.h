// A recursive-descent parser from tokens to the syntax tree. The first syntax error ends the parse.
#pragma once

#include "lua/syntax/tree.h"
#include "runtime/ek/unordered_map.h"

namespace eskarn::lua {

inline constexpr char kNestedTooDeeply[] = "source is nested too deeply";

class Parser {
public:
    Parser(ek::vector<Token> tokens, const ek::string& chunkName)
        : tokens(ek::move(tokens)), chunkName(chunkName) {}

    ParsedChunk parseChunk() { return parseBlock({}); }

private:
    using Kinds = std::initializer_list<TokenKind>;

    // Moving through the tokens (parser.cpp).
    const Token& peek() const { return tokens[current]; }
    const Token& previous() const { return tokens[current - 1]; }
    bool check(Kinds kinds) const;
    bool match(Kinds kinds);
    bool match(TokenKind kind) { return match({kind}); }
    const Token& advance();
    const Token& consume(TokenKind kind, const char* message);
    const Token& consumeName(const char* message) { return consume(TokenKind::Identifier, message); }
    [[noreturn]] void errorAt(const Token& token, const char* message) const;
    void requireRoomToNest() const;
    void addChainLink(size_t& links) const;
    void skipSemicolons();

    // Statements (parse_statement.cpp).
    Block parseBlock(Kinds terminators);
    Block parseBlockThroughEnd(const char* missingEnd);
    StmtPtr parseStatement();
    StmtPtr parseIf(uint32_t line);
    IfStmt::Branch parseBranch(const char* missingThen);
    StmtPtr parseWhile(uint32_t line);
    StmtPtr parseFor(uint32_t line);
    StmtPtr parseNumericFor(uint32_t line, const Token& variable);
    StmtPtr parseGenericFor(uint32_t line, const Token& firstName);
    StmtPtr parseReturn(uint32_t line);
    StmtPtr parseLocal(uint32_t line);
    StmtPtr parseFunctionDeclaration(const Token& keyword, bool isLocal);
    StmtPtr parseAssignmentOrCall();
    AssignTarget asAssignTarget(const Expr& expression) const;

    // Expressions, from the weakest binding to the strongest (parse_expression.cpp).
    ExprList parseExpressionList();
    ExprPtr parseExpression();
    ExprPtr parseAnd();
    ExprPtr parseComparison();
    ExprPtr parseConcat();
    ExprPtr parseFactor();
    ExprPtr parseUnary();
    ExprPtr parsePrefixExpression();
    ExprPtr parsePrimary();
    ExprPtr parseLeftGrouping(Kinds operators, ExprPtr (Parser::*parseOperand)());
    ExprPtr parseField(ExprPtr object);
    ExprPtr parseIndex(ExprPtr object);
    ExprPtr parseCall(ExprPtr callee);
    ExprPtr parseMethodCall(ExprPtr receiver);
    ExprList parseArguments();
    ExprPtr parseTable(uint32_t line);
    TableExpr::Field parseTableField();
    ek::shared_ptr<FunctionExpr> parseFunctionBody(uint32_t line);
    Value integerOf(const Token& token) const;

    // Building nodes (parser.cpp).
    static ExprPtr makeLiteral(Value value, uint32_t line);
    static ExprPtr makeVariable(const Token& name);
    ExprPtr makeField(ExprPtr object, const Token& name);
    Value intern(const ek::string& text);

    const ek::vector<Token> tokens;
    const ek::string& chunkName;
    size_t current = 0;
    ek::unordered_map<ek::string, Value> strings;
};

}  // namespace eskarn::lua
