// Splits EskarnRosk source into tokens. The source is plain bytes; only ASCII forms tokens.
#pragma once

#include <stdint.h>

#include "runtime/ek/string.h"
#include "runtime/ek/vector.h"

namespace eskarn::ruby {

enum class TokenKind : uint8_t {
    Identifier,
    Integer,
    Float,
    String,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Semicolon,
    Newline,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Bang,
    Assign,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    AmpAmp,
    PipePipe,
    If,
    Elsif,
    Else,
    End,
    While,
    Def,
    Return,
    True,
    False,
    Nil,
    Then,
    Do,
    And,
    Or,
    Not,
    EndOfFile = 42,
};

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    ek::string text;  // as written, except that a string's escapes are decoded
    uint32_t line = 1;
    uint32_t column = 1;
};

// The tokens of a whole chunk, ending with one EndOfFile. Throws at the first lexical error.
ek::vector<Token> tokenize(const ek::string& source, const ek::string& chunkName);

}  // namespace eskarn::ruby
