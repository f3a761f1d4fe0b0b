// The statement forms of the language.

#include "lua/syntax/parser.h"

namespace eskarn::lua {
namespace {

using enum TokenKind;

AssignTarget nameTarget(const ek::string& name, uint32_t line) {
    AssignTarget target;
    target.name = name;
    target.line = line;
    return target;
}

}  // namespace

// Stops in front of a terminator or the end of the text.
Block Parser::parseBlock(Kinds terminators) {
    Block block;
    for (skipSemicolons(); peek().kind != EndOfFile && !check(terminators); skipSemicolons()) {
        block.statements.push_back(parseStatement());
    }
    return block;
}

Block Parser::parseBlockThroughEnd(const char* missingEnd) {
    Block block = parseBlock({End});
    consume(End, missingEnd);
    return block;
}

StmtPtr Parser::parseStatement() {
    requireRoomToNest();
    const uint32_t line = peek().line;
    if (match(If)) return parseIf(line);
    if (match(While)) return parseWhile(line);
    if (match(For)) return parseFor(line);
    if (match(Return)) return parseReturn(line);
    if (match(Break)) return ek::make_shared<BreakStmt>(line);
    if (match(Function)) return parseFunctionDeclaration(previous(), /*isLocal=*/false);
    if (match(Local)) return parseLocal(line);
    return parseAssignmentOrCall();
}

StmtPtr Parser::parseIf(uint32_t line) {
    auto statement = ek::make_shared<IfStmt>(line);
    statement->branches.push_back(parseBranch("expected 'then' after if condition"));
    while (match(Elseif))
        statement->branches.push_back(parseBranch("expected 'then' after elseif condition"));
    if (match(Else)) statement->elseBlock = parseBlock({End});
    consume(End, "expected 'end' after if statement");
    return statement;
}

IfStmt::Branch Parser::parseBranch(const char* missingThen) {
    IfStmt::Branch branch;
    branch.condition = parseExpression();
    consume(Then, missingThen);
    branch.block = parseBlock({Elseif, Else, End});
    return branch;
}

StmtPtr Parser::parseWhile(uint32_t line) {
    auto loop = ek::make_shared<WhileStmt>(line);
    loop->condition = parseExpression();
    consume(Do, "expected 'do' after while condition");
    loop->body = parseBlockThroughEnd("expected 'end' after while loop");
    return loop;
}

StmtPtr Parser::parseFor(uint32_t line) {
    const Token& name = consumeName("expected loop variable name");
    return match(Assign) ? parseNumericFor(line, name) : parseGenericFor(line, name);
}

StmtPtr Parser::parseNumericFor(uint32_t line, const Token& variable) {
    auto loop = ek::make_shared<NumericForStmt>(line);
    loop->variable = variable.text;
    loop->start = parseExpression();
    consume(Comma, "expected ',' after numeric for start value");
    loop->limit = parseExpression();
    if (match(Comma)) loop->step = parseExpression();
    consume(Do, "expected 'do' after numeric for range");
    loop->body = parseBlockThroughEnd("expected 'end' after numeric for loop");
    return loop;
}

StmtPtr Parser::parseGenericFor(uint32_t line, const Token& firstName) {
    auto loop = ek::make_shared<GenericForStmt>(line);
    loop->names.push_back(firstName.text);
    while (match(Comma)) loop->names.push_back(consumeName("expected loop variable name").text);
    consume(In, "expected 'in' in generic for loop");
    loop->iterators = parseExpressionList();
    consume(Do, "expected 'do' after generic for iterator");
    loop->body = parseBlockThroughEnd("expected 'end' after generic for loop");
    return loop;
}

StmtPtr Parser::parseReturn(uint32_t line) {
    auto statement = ek::make_shared<ReturnStmt>(line);
    if (!check({Semicolon, Else, Elseif, End, EndOfFile})) statement->values = parseExpressionList();
    return statement;
}

StmtPtr Parser::parseLocal(uint32_t line) {
    if (match(Function)) return parseFunctionDeclaration(previous(), /*isLocal=*/true);

    auto declaration = ek::make_shared<AssignmentStmt>(line);
    declaration->isLocal = true;
    do {
        declaration->targets.push_back(nameTarget(consumeName("expected local variable name").text, line));
    } while (match(Comma));
    if (match(Assign)) declaration->values = parseExpressionList();
    return declaration;
}

StmtPtr Parser::parseFunctionDeclaration(const Token& keyword, bool isLocal) {
    auto declaration = ek::make_shared<FunctionDeclarationStmt>(keyword.line);
    declaration->isLocal = isLocal;

    bool isMethod = false;
    if (isLocal) {
        declaration->target = nameTarget(consumeName("expected local function name").text, keyword.line);
    } else {
        ExprPtr path = makeVariable(consumeName("expected function name"));
        while (match(Dot)) path = parseField(ek::move(path));
        isMethod = match(Colon);
        if (isMethod) path = makeField(ek::move(path), consumeName("expected method name after ':'"));
        declaration->target = asAssignTarget(*path);
    }

    declaration->function = parseFunctionBody(keyword.line);
    auto& parameters = declaration->function->parameters;
    if (isMethod) parameters.emplace(parameters.begin(), "self");
    return declaration;
}

StmtPtr Parser::parseAssignmentOrCall() {
    ExprPtr first = parsePrefixExpression();
    if (!check({Assign, Comma})) {
        if (!asExpr<CallExpr>(*first)) errorAt(peek(), "expected function call");
        auto statement = ek::make_shared<ExpressionStmt>(first->line);
        statement->expression = ek::move(first);
        return statement;
    }

    auto assignment = ek::make_shared<AssignmentStmt>(first->line);
    assignment->targets.push_back(asAssignTarget(*first));
    while (match(Comma)) assignment->targets.push_back(asAssignTarget(*parsePrefixExpression()));
    consume(Assign, "expected '=' in assignment");
    assignment->values = parseExpressionList();
    return assignment;
}

AssignTarget Parser::asAssignTarget(const Expr& expression) const {
    if (const auto* variable = asExpr<VariableExpr>(expression))
        return nameTarget(variable->name, variable->line);

    AssignTarget target;
    target.line = expression.line;
    if (const auto* field = asExpr<FieldExpr>(expression)) {
        target.kind = AssignTargetKind::Field;
        target.object = field->object;
        target.key = makeLiteral(field->name, field->line);
    } else if (const auto* index = asExpr<IndexExpr>(expression)) {
        target.kind = AssignTargetKind::Index;
        target.object = index->object;
        target.key = index->key;
    } else {
        errorAt(peek(), "invalid assignment target");
    }
    return target;
}

}  // namespace eskarn::lua
