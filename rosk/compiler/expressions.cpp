// Expressions, from the loosest binding to the tightest. Nothing here skips a line end, so no expression
// continues on the next line.
#include "rosk/compiler/compiler.h"
#include "rosk/numbers.h"
#include "runtime/ek/charconv.h"

namespace eskarn::ruby {

// One left-associative level. The logical operators are no exception: both of their sides are computed.
void Compiler::compileBinary(int function, void (Compiler::*compileOperand)(int),
                             std::initializer_list<BinaryOperator> operators) {
    const auto matchOperator = [&]() -> const BinaryOperator* {
        for (const BinaryOperator& candidate : operators) {
            if (match(candidate.token)) return &candidate;
        }
        return nullptr;
    };
    (this->*compileOperand)(function);
    while (const BinaryOperator* found = matchOperator()) {
        const uint32_t line = previous().line;
        (this->*compileOperand)(function);
        emit(function, found->op, 0, 0, line);
    }
}

void Compiler::compileExpression(int function) {
    compileBinary(function, &Compiler::compileAnd,
                  {{TokenKind::Or, OpCode::Or}, {TokenKind::PipePipe, OpCode::Or}});
}

void Compiler::compileAnd(int function) {
    compileBinary(function, &Compiler::compileEquality,
                  {{TokenKind::And, OpCode::And}, {TokenKind::AmpAmp, OpCode::And}});
}

void Compiler::compileEquality(int function) {
    compileBinary(function, &Compiler::compileComparison,
                  {{TokenKind::Equal, OpCode::Equal}, {TokenKind::NotEqual, OpCode::NotEqual}});
}

void Compiler::compileComparison(int function) {
    compileBinary(function, &Compiler::compileTerm,
                  {{TokenKind::Less, OpCode::Less},
                   {TokenKind::LessEqual, OpCode::LessEqual},
                   {TokenKind::Greater, OpCode::Greater},
                   {TokenKind::GreaterEqual, OpCode::GreaterEqual}});
}

void Compiler::compileTerm(int function) {
    compileBinary(function, &Compiler::compileFactor,
                  {{TokenKind::Plus, OpCode::Add}, {TokenKind::Minus, OpCode::Subtract}});
}

void Compiler::compileFactor(int function) {
    compileBinary(function, &Compiler::compileUnary,
                  {{TokenKind::Star, OpCode::Multiply},
                   {TokenKind::Slash, OpCode::Divide},
                   {TokenKind::Percent, OpCode::Modulo}});
}

void Compiler::compileUnary(int function) {
    if (!check({TokenKind::Minus, TokenKind::Bang, TokenKind::Not})) {
        compilePrimary(function);
        compilePostfix(function);
        return;
    }
    const Token& sign = advance();
    const Nesting nesting(*this);
    compileUnary(function);
    emit(function, sign.kind == TokenKind::Minus ? OpCode::Negate : OpCode::Not, 0, 0, sign.line);
}

void Compiler::compilePrimary(int function) {
    const Token& token = advance();
    if (token.kind == TokenKind::Identifier) {
        emitConstant(function, OpCode::LoadName, token.text, token.line);
    } else if (token.kind == TokenKind::LeftParen) {
        compileEnclosed(function, TokenKind::RightParen, "expected ')' after expression");
    } else if (token.kind == TokenKind::LeftBracket) {
        const int32_t count =
            compileList(function, TokenKind::RightBracket, "expected ']' after array literal");
        emit(function, OpCode::MakeArray, count, 0, token.line);
    } else {
        emitConstant(function, OpCode::PushConstant, literalValue(token), token.line);
    }
}

RubyValue Compiler::literalValue(const Token& token) const {
    switch (token.kind) {
        case TokenKind::Integer: {
            long long value = 0;
            if (!parseIntegerString(token.text, 10, value)) failAt(token, "integer literal is out of range");
            return value;
        }
        case TokenKind::Float: return ek::stod(token.text, nullptr);
        case TokenKind::String: return token.text;
        case TokenKind::True: return true;
        case TokenKind::False: return false;
        case TokenKind::Nil: return nullptr;
        default: failAt(token, "expected expression");
    }
}

void Compiler::compilePostfix(int function) {
    for (;;) {
        if (match(TokenKind::LeftParen)) {
            const int32_t count =
                compileList(function, TokenKind::RightParen, "expected ')' after arguments");
            emit(function, OpCode::Call, count, 0, previous().line);
        } else if (match(TokenKind::LeftBracket)) {
            const uint32_t line = previous().line;
            compileEnclosed(function, TokenKind::RightBracket, "expected ']' after index expression");
            emit(function, OpCode::Index, 0, 0, line);
        } else {
            return;
        }
    }
}

// One expression and the bracket that closes it.
void Compiler::compileEnclosed(int function, TokenKind closer, const char* message) {
    const Nesting nesting(*this);
    compileExpression(function);
    consume(closer, message);
}

// Expressions separated by commas and the bracket that closes them; returns how many there were.
int32_t Compiler::compileList(int function, TokenKind closer, const char* message) {
    const Nesting nesting(*this);
    int32_t count = 0;
    if (!check({closer})) {
        do {
            compileExpression(function);
            ++count;
        } while (match(TokenKind::Comma));
    }
    consume(closer, message);
    return count;
}

}  // namespace eskarn::ruby
