// The lexer. Only a line feed starts a new line; every other byte is one column wide.

#include "lua/syntax/lexer.h"

#include "lua/values/errors.h"
#include "runtime/base/ctype.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/exception.h"

namespace eskarn::lua {
namespace {

struct Spelling {
    const char* text;
    TokenKind kind;
};

constexpr Spelling kKeywords[] = {
    {"and", TokenKind::And},       {"break", TokenKind::Break},   {"do", TokenKind::Do},
    {"else", TokenKind::Else},     {"elseif", TokenKind::Elseif}, {"end", TokenKind::End},
    {"false", TokenKind::False},   {"for", TokenKind::For},       {"function", TokenKind::Function},
    {"if", TokenKind::If},         {"in", TokenKind::In},         {"local", TokenKind::Local},
    {"nil", TokenKind::Nil},       {"not", TokenKind::Not},       {"or", TokenKind::Or},
    {"return", TokenKind::Return}, {"then", TokenKind::Then},     {"true", TokenKind::True},
    {"while", TokenKind::While},
};

// The two-character symbols come first, so that the longest spelling wins.
constexpr Spelling kSymbols[] = {
    {"..", TokenKind::DotDot},     {"==", TokenKind::Equal},        {"~=", TokenKind::NotEqual},
    {"<=", TokenKind::LessEqual},  {">=", TokenKind::GreaterEqual}, {"(", TokenKind::LeftParen},
    {")", TokenKind::RightParen},  {"{", TokenKind::LeftBrace},     {"}", TokenKind::RightBrace},
    {"[", TokenKind::LeftBracket}, {"]", TokenKind::RightBracket},  {",", TokenKind::Comma},
    {";", TokenKind::Semicolon},   {".", TokenKind::Dot},           {":", TokenKind::Colon},
    {"+", TokenKind::Plus},        {"-", TokenKind::Minus},         {"*", TokenKind::Star},
    {"/", TokenKind::Slash},       {"%", TokenKind::Percent},       {"#", TokenKind::Hash},
    {"=", TokenKind::Assign},      {"<", TokenKind::Less},          {">", TokenKind::Greater},
};

bool startsName(int c) {
    return c == '_' || isalpha(c);
}
bool continuesName(int c) {
    return startsName(c) || isdigit(c);
}
bool staysOnLine(int c) {
    return c != '\n';
}

char decodeEscape(char c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case '0': return '\0';
        default: return c;
    }
}

class Lexer {
public:
    Lexer(ek::string_view source, const ek::string& chunkName, uint32_t addedColumns)
        : source(source), chunkName(chunkName), addedColumns(addedColumns) {}

    Token next() {
        skipBlanksAndComments();
        Token token{TokenKind::EndOfFile, {}, line, typedColumn()};
        if (atEnd()) return token;

        if (startsName(peek())) {
            readName(token);
        } else if (isdigit(peek())) {
            readNumber(token);
        } else if (peek() == '"' || peek() == '\'') {
            readQuotedString(token);
        } else if (match("[[")) {
            token.kind = TokenKind::String;
            token.text = readLongString(token.line, token.column);
        } else {
            readSymbol(token);
        }
        return token;
    }

private:
    bool atEnd() const { return position == source.size(); }
    char peek(size_t ahead = 0) const {
        return position + ahead < source.size() ? source[position + ahead] : 0;
    }
    ek::string textSince(size_t start) const { return ek::string(source.data() + start, position - start); }

    // The column as the user sees it, which is where every position is taken.
    uint32_t typedColumn() const {
        if (line != 1) return column;
        return column > addedColumns ? column - addedColumns : 1;
    }

    char advance() {
        const char c = source[position++];
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        return c;
    }

    void advanceWhile(bool (*accepts)(int)) {
        while (!atEnd() && accepts(peek())) advance();
    }

    // Consumes `text` if it comes next.
    bool match(const char* text) {
        size_t length = 0;
        for (; text[length] != '\0'; ++length) {
            if (peek(length) != text[length]) return false;
        }
        while (length-- > 0) advance();
        return true;
    }

    [[noreturn]] void failAt(const Token& token, const ek::string& message) const {
        failParse(chunkName, token.line, token.column, message);
    }

    void skipBlanksAndComments() {
        for (advanceWhile(isspace); match("--"); advanceWhile(isspace)) {
            if (match("[[")) {
                readLongString(line, typedColumn());
            } else {
                advanceWhile(staysOnLine);
            }
        }
    }

    void readName(Token& token) {
        const size_t start = position;
        advanceWhile(continuesName);
        token.text = textSince(start);
        token.kind = TokenKind::Identifier;
        for (const Spelling& keyword : kKeywords) {
            if (token.text[0] == keyword.text[0] && token.text == keyword.text) token.kind = keyword.kind;
        }
    }

    // A point belongs to the number only when a digit follows it, which keeps 1..2 a concatenation.
    void readNumber(Token& token) {
        const size_t start = position;
        token.kind = TokenKind::Integer;
        if (match("0x") || match("0X")) {
            advanceWhile(isxdigit);
        } else {
            advanceWhile(isdigit);
            if (isdigit(peek(1)) && match(".")) {
                token.kind = TokenKind::Float;
                advanceWhile(isdigit);
            }
        }
        token.text = textSince(start);
    }

    void readQuotedString(Token& token) {
        token.kind = TokenKind::String;
        const char quote = advance();
        while (!atEnd()) {
            char c = advance();
            if (c == quote) return;
            if (c == '\\') {
                if (atEnd()) failAt(token, "unterminated string escape");
                c = decodeEscape(advance());
            }
            appendByte(token.text, c);
        }
        failAt(token, "unterminated string literal");
    }

    // The bytes up to the first "]]", exactly as written. The position is where a missing end is reported.
    ek::string readLongString(uint32_t errorLine, uint32_t errorColumn) {
        ek::string body;
        while (!match("]]")) {
            if (atEnd()) failParse(chunkName, errorLine, errorColumn, "unterminated long string literal");
            appendByte(body, advance());
        }
        return body;
    }

    // A literal is as long as its chunk, which may come from a file of any size.
    static void appendByte(ek::string& text, char byte) {
        if (!text.try_append({&byte, 1})) failOutOfMemory(kCompiling);
    }

    void readSymbol(Token& token) {
        for (const Spelling& symbol : kSymbols) {
            if (!match(symbol.text)) continue;
            token.kind = symbol.kind;
            token.text = symbol.text;
            return;
        }
        if (peek() == '~') failAt(token, "unexpected '~'");
        failAt(token, ek::string("unexpected character '") + peek() + "'");
    }

    ek::string_view source;
    const ek::string& chunkName;
    const uint32_t addedColumns;
    size_t position = 0;
    uint32_t line = 1;
    uint32_t column = 1;
};

}  // namespace

void failParse(const ek::string& chunkName, uint32_t line, uint32_t column, const ek::string& message) {
    throw ek::runtime_error(chunkName + ":" + ek::to_string(line) + ":" + ek::to_string(column) + ": " +
                            message);
}

ek::vector<Token> tokenize(ek::string_view source, const ek::string& chunkName, uint32_t addedColumns) {
    Lexer lexer(source, chunkName, addedColumns);
    ek::vector<Token> tokens;
    do {
        if (!tokens.try_push_back(lexer.next())) failOutOfMemory(kCompiling);
    } while (tokens.back().kind != TokenKind::EndOfFile);
    return tokens;
}

}  // namespace eskarn::lua
