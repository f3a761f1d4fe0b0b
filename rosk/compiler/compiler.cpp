// The compiler's driver, its view of the tokens and the emission of instructions.
#include "rosk/compiler/compiler.h"

#include "rosk/errors.h"

namespace eskarn::ruby {

Compiler::Compiler(ek::vector<Token> tokens, const ek::string& chunkName)
    : tokens(ek::move(tokens)), chunkName(chunkName) {}

Program Compiler::compile() {
    program.name = chunkName;
    compileStatements(addFunction("<main>", {}), {});
    return ek::move(program);
}

Compiler::Nesting::Nesting(Compiler& compiler) : depth(compiler.nestingDepth) {
    if (depth == kMaxNesting) compiler.failAt(compiler.peek(), "code is nested too deeply");
    ++depth;
}

bool Compiler::check(TokenKinds kinds) const {
    for (TokenKind kind : kinds) {
        if (peek().kind == kind) return true;
    }
    return false;
}

const Token& Compiler::advance() {
    return peek().kind == TokenKind::EndOfFile ? peek() : tokens[current++];
}

bool Compiler::match(TokenKind kind) {
    if (peek().kind != kind) return false;
    advance();
    return true;
}

const Token& Compiler::consume(TokenKind kind, const char* message) {
    if (peek().kind != kind) failAt(peek(), message);
    return advance();
}

void Compiler::skipSeparators() {
    while (check({TokenKind::Newline, TokenKind::Semicolon})) advance();
}

void Compiler::consumeOptionalClauseSeparator() {
    if (check({TokenKind::Then, TokenKind::Do})) advance();
    skipSeparators();
}

void Compiler::failAt(const Token& token, const char* message) const {
    fail(formatError(chunkName, token.line, token.column, message));
}

int32_t Compiler::nextInstruction(int function) const {
    return static_cast<int32_t>(program.functions[function].instructions.size());
}

void Compiler::emit(int function, OpCode op, int32_t a, int32_t b, uint32_t line) {
    ek::vector<Instruction>& code = program.functions[function].instructions;
    if (!code.try_push_back({op, a, b, line})) failOutOfMemory("compiling");
}

void Compiler::emitConstant(int function, OpCode op, const RubyValue& value, uint32_t line) {
    emit(function, op, addConstant(value), 0, line);
}

int32_t Compiler::emitJump(int function, OpCode op, uint32_t line) {
    emit(function, op, -1, 0, line);
    return nextInstruction(function) - 1;
}

// Aims an earlier jump at whatever is emitted next.
void Compiler::patchJump(int function, int32_t jump) {
    program.functions[function].instructions[jump].a = nextInstruction(function);
}

int32_t Compiler::addConstant(const RubyValue& value) {
    if (!program.constants.try_push_back(value)) failOutOfMemory("compiling");
    return static_cast<int32_t>(program.constants.size() - 1);
}

int Compiler::addFunction(const ek::string& name, ek::vector<ek::string> parameters) {
    CompiledFunction function;
    function.name = name;
    function.parameters = ek::move(parameters);
    program.functions.push_back(ek::move(function));
    return static_cast<int>(program.functions.size() - 1);
}

}  // namespace eskarn::ruby
