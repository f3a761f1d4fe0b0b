// The lexer. Every byte counts as one column, and only a Newline token advances the line count.
#include "rosk/compiler/lexer.h"

#include "rosk/errors.h"
#include "runtime/base/ctype.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/utility.h"

namespace eskarn::ruby {
namespace {

struct Spelling {
    ek::string_view text;
    TokenKind kind;
};

constexpr Spelling kKeywords[] = {
    {"if", TokenKind::If},         {"elsif", TokenKind::Elsif}, {"else", TokenKind::Else},
    {"end", TokenKind::End},       {"while", TokenKind::While}, {"def", TokenKind::Def},
    {"return", TokenKind::Return}, {"true", TokenKind::True},   {"false", TokenKind::False},
    {"nil", TokenKind::Nil},       {"then", TokenKind::Then},   {"do", TokenKind::Do},
    {"and", TokenKind::And},       {"or", TokenKind::Or},       {"not", TokenKind::Not},
};

// The first match wins, so the two-byte operators come first.
constexpr Spelling kPunctuation[] = {
    {"==", TokenKind::Equal},        {"!=", TokenKind::NotEqual},  {"<=", TokenKind::LessEqual},
    {">=", TokenKind::GreaterEqual}, {"&&", TokenKind::AmpAmp},    {"||", TokenKind::PipePipe},
    {"(", TokenKind::LeftParen},     {")", TokenKind::RightParen}, {"[", TokenKind::LeftBracket},
    {"]", TokenKind::RightBracket},  {",", TokenKind::Comma},      {";", TokenKind::Semicolon},
    {"+", TokenKind::Plus},          {"-", TokenKind::Minus},      {"*", TokenKind::Star},
    {"/", TokenKind::Slash},         {"%", TokenKind::Percent},    {"!", TokenKind::Bang},
    {"=", TokenKind::Assign},        {"<", TokenKind::Less},       {">", TokenKind::Greater},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isCommentText(char c) {
    return !isLineEnd(c);
}

bool isDigit(char c) {
    return isdigit(static_cast<unsigned char>(c));
}

bool startsName(char c) {
    return isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool continuesName(char c) {
    return startsName(c) || isDigit(c) || c == '?' || c == '!';
}

char decodeEscape(char c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return c;
    }
}

class Lexer {
public:
    Lexer(const ek::string& source, const ek::string& chunkName) : source(source), chunkName(chunkName) {}

    Token next() {
        skipWhile(isBlank);
        if (peek() == '#') skipWhile(isCommentText);
        tokenStart = position;
        tokenColumn = column;

        if (atEnd()) return finish(TokenKind::EndOfFile);
        const char first = peek();
        if (isLineEnd(first)) return readLineEnd();
        if (first == '"' || first == '\'') return readString();
        if (isDigit(first)) return readNumber();
        if (startsName(first)) return readName();
        return readPunctuation();
    }

private:
    bool atEnd() const { return position == source.size(); }
    char peek(size_t ahead = 0) const {
        return position + ahead < source.size() ? source[position + ahead] : 0;
    }
    ek::string_view lexeme() const { return source.substr(tokenStart, position - tokenStart); }

    void skip(size_t count) {
        position += count;
        column += static_cast<uint32_t>(count);
    }

    char take() {
        const char c = peek();
        skip(1);
        return c;
    }

    void skipWhile(bool (*accepts)(char)) {
        while (!atEnd() && accepts(peek())) skip(1);
    }

    Token makeToken(TokenKind kind, ek::string text, uint32_t atLine, uint32_t atColumn) const {
        return {kind, ek::move(text), atLine, atColumn};
    }

    Token finish(TokenKind kind) const { return makeToken(kind, ek::string(lexeme()), line, tokenColumn); }

    [[noreturn]] void failAtToken(const ek::string& message) const {
        fail(formatError(chunkName, line, tokenColumn, message));
    }

    Token readLineEnd() {
        if (take() == '\r' && peek() == '\n') skip(1);
        column = 1;
        return makeToken(TokenKind::Newline, "\n", line++, tokenColumn);
    }

    Token readString() {
        const char quote = take();
        ek::string text;
        for (;;) {
            if (atEnd() || isLineEnd(peek())) failAtToken("unterminated string literal");
            char c = take();
            if (c == quote) return makeToken(TokenKind::String, ek::move(text), line, tokenColumn);
            if (c == '\\') {
                if (atEnd()) failAtToken("unterminated string escape");
                c = decodeEscape(take());
            }
            text.push_back(c);
        }
    }

    Token readNumber() {
        skipWhile(isDigit);
        if (peek() != '.' || !isDigit(peek(1))) return finish(TokenKind::Integer);
        skip(1);
        skipWhile(isDigit);
        return finish(TokenKind::Float);
    }

    Token readName() {
        skipWhile(continuesName);
        for (const Spelling& keyword : kKeywords) {
            if (lexeme() == keyword.text) return finish(keyword.kind);
        }
        return finish(TokenKind::Identifier);
    }

    Token readPunctuation() {
        for (const Spelling& mark : kPunctuation) {
            if (source.substr(position, mark.text.size()) != mark.text) continue;
            skip(mark.text.size());
            return finish(mark.kind);
        }
        if (peek() == '&') failAtToken("unexpected '&', use '&&'");
        if (peek() == '|') failAtToken("unexpected '|', use '||'");
        failAtToken(ek::string("unexpected character '") + peek() + "'");
    }

    ek::string_view source;
    const ek::string& chunkName;
    size_t position = 0;
    uint32_t line = 1;
    uint32_t column = 1;
    size_t tokenStart = 0;
    uint32_t tokenColumn = 1;
};

}  // namespace

ek::vector<Token> tokenize(const ek::string& source, const ek::string& chunkName) {
    Lexer lexer(source, chunkName);
    ek::vector<Token> tokens;
    do {
        if (!tokens.try_push_back(lexer.next())) failOutOfMemory("compiling");
    } while (tokens.back().kind != TokenKind::EndOfFile);
    return tokens;
}

}  // namespace eskarn::ruby
