// The single-pass compiler from tokens to stack-machine instructions.
//
// It builds no syntax tree and decides nothing about where a variable lives: every variable is emitted by
// name, and the split into locals and globals is derived when the program is loaded.
#pragma once

#include "rosk/compiler/lexer.h"
#include "rosk/program.h"
#include "runtime/ek/utility.h"

namespace eskarn::ruby {

class Compiler {
public:
    Compiler(ek::vector<Token> tokens, const ek::string& chunkName);

    // Compiles the whole chunk, once. Throws at the first error.
    Program compile();

private:
    using TokenKinds = std::initializer_list<TokenKind>;

    struct BinaryOperator {
        TokenKind token;
        OpCode op;
    };

    // One level of brackets, unary operators or blocks. The compiler recurses for each, so they are bounded.
    class Nesting {
    public:
        explicit Nesting(Compiler& compiler);
        ~Nesting() { --depth; }

    private:
        int& depth;
    };

    // Token access and emission (compiler.cpp). `function` is the index of the function being compiled.
    const Token& peek() const { return tokens[current]; }
    const Token& previous() const { return tokens[current - 1]; }
    bool check(TokenKinds kinds) const;
    const Token& advance();
    bool match(TokenKind kind);
    const Token& consume(TokenKind kind, const char* message);
    void skipSeparators();
    void consumeOptionalClauseSeparator();
    [[noreturn]] void failAt(const Token& token, const char* message) const;

    int32_t nextInstruction(int function) const;
    void emit(int function, OpCode op, int32_t a, int32_t b, uint32_t line);
    void emitConstant(int function, OpCode op, const RubyValue& value, uint32_t line);
    int32_t emitJump(int function, OpCode op, uint32_t line);
    void patchJump(int function, int32_t jump);
    int32_t addConstant(const RubyValue& value);
    int addFunction(const ek::string& name, ek::vector<ek::string> parameters);

    // statements.cpp
    void compileBlock(int function, TokenKinds terminators);
    void compileStatements(int function, TokenKinds terminators);
    void compileStatement(int function);
    int32_t compileCondition(int function, uint32_t line);
    void compileIf(int function);
    void compileWhile(int function);
    void compileDefinition(int function);
    ek::vector<ek::string> compileParameters();
    void compileReturn(int function);
    void compileAssignment(int function);

    // expressions.cpp
    void compileBinary(int function, void (Compiler::*compileOperand)(int),
                       std::initializer_list<BinaryOperator> operators);
    void compileExpression(int function);
    void compileAnd(int function);
    void compileEquality(int function);
    void compileComparison(int function);
    void compileTerm(int function);
    void compileFactor(int function);
    void compileUnary(int function);
    void compilePrimary(int function);
    void compilePostfix(int function);
    void compileEnclosed(int function, TokenKind closer, const char* message);
    int32_t compileList(int function, TokenKind closer, const char* message);
    RubyValue literalValue(const Token& token) const;

    ek::vector<Token> tokens;
    ek::string chunkName;
    size_t current = 0;
    Program program;
    int nestingDepth = 0;
};

}  // namespace eskarn::ruby
