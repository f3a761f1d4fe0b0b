// Statements. One ends where its grammar ends; separators between statements are optional.
#include "rosk/compiler/compiler.h"

namespace eskarn::ruby {

void Compiler::compileBlock(int function, TokenKinds terminators) {
    const Nesting nesting(*this);
    compileStatements(function, terminators);
}

void Compiler::compileStatements(int function, TokenKinds terminators) {
    for (skipSeparators(); !check({TokenKind::EndOfFile}) && !check(terminators); skipSeparators()) {
        compileStatement(function);
    }
}

void Compiler::compileStatement(int function) {
    if (match(TokenKind::If)) return compileIf(function);
    if (match(TokenKind::While)) return compileWhile(function);
    if (match(TokenKind::Def)) return compileDefinition(function);
    if (match(TokenKind::Return)) return compileReturn(function);
    if (peek().kind == TokenKind::Identifier && tokens[current + 1].kind == TokenKind::Assign) {
        return compileAssignment(function);
    }
    const uint32_t line = peek().line;
    compileExpression(function);
    emit(function, OpCode::Pop, 0, 0, line);
}

// Returns the jump that is taken when the condition is false, for the caller to patch.
int32_t Compiler::compileCondition(int function, uint32_t line) {
    compileExpression(function);
    consumeOptionalClauseSeparator();
    return emitJump(function, OpCode::JumpIfFalse, line);
}

void Compiler::compileIf(int function) {
    ek::vector<int32_t> endJumps;
    do {
        const uint32_t line = previous().line;
        const int32_t skipBranch = compileCondition(function, line);
        compileBlock(function, {TokenKind::Elsif, TokenKind::Else, TokenKind::End});
        endJumps.push_back(emitJump(function, OpCode::Jump, line));
        patchJump(function, skipBranch);
    } while (match(TokenKind::Elsif));

    if (match(TokenKind::Else)) {
        consumeOptionalClauseSeparator();
        compileBlock(function, {TokenKind::End});
    }
    consume(TokenKind::End, "expected 'end' after if block");
    for (int32_t jump : endJumps) patchJump(function, jump);
}

void Compiler::compileWhile(int function) {
    const uint32_t line = previous().line;
    const int32_t start = nextInstruction(function);
    const int32_t leaveLoop = compileCondition(function, line);
    compileBlock(function, {TokenKind::End});
    emit(function, OpCode::Jump, start, 0, line);
    consume(TokenKind::End, "expected 'end' after while block");
    patchJump(function, leaveLoop);
}

void Compiler::compileDefinition(int function) {
    const uint32_t line = previous().line;
    const ek::string& name = consume(TokenKind::Identifier, "expected function name after 'def'").text;
    const int defined = addFunction(name, compileParameters());
    consumeOptionalClauseSeparator();
    compileBlock(defined, {TokenKind::End});
    consume(TokenKind::End, "expected 'end' after function body");
    emit(function, OpCode::DefineFunction, addConstant(name), defined, line);
}

ek::vector<ek::string> Compiler::compileParameters() {
    ek::vector<ek::string> parameters;
    if (!match(TokenKind::LeftParen)) return parameters;
    if (!check({TokenKind::RightParen})) {
        do {
            parameters.push_back(consume(TokenKind::Identifier, "expected parameter name").text);
        } while (match(TokenKind::Comma));
    }
    consume(TokenKind::RightParen, "expected ')' after parameter list");
    return parameters;
}

void Compiler::compileReturn(int function) {
    const uint32_t line = previous().line;
    if (check({TokenKind::Newline, TokenKind::Semicolon, TokenKind::Elsif, TokenKind::Else, TokenKind::End,
               TokenKind::EndOfFile})) {
        emitConstant(function, OpCode::PushConstant, RubyValue(), line);
    } else {
        compileExpression(function);
    }
    emit(function, OpCode::Return, 0, 0, line);
}

void Compiler::compileAssignment(int function) {
    const Token& name = consume(TokenKind::Identifier, "expected variable name");
    consume(TokenKind::Assign, "expected '=' after variable name");
    compileExpression(function);
    emitConstant(function, OpCode::StoreName, name.text, name.line);
    emit(function, OpCode::Pop, 0, 0, name.line);
}

}  // namespace eskarn::ruby
