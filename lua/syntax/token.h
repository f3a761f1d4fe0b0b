// The tokens of EskarnLua source text, and the one way a syntax error is reported.
#pragma once

#include <stdint.h>

#include "runtime/ek/string.h"

namespace eskarn::lua {

// clang-format off
enum class TokenKind : uint8_t {
    Identifier, Integer, Float, String,
    LeftParen, RightParen, LeftBrace, RightBrace, LeftBracket, RightBracket,
    Comma, Semicolon, Dot, DotDot, Colon,
    Plus, Minus, Star, Slash, Percent, Hash,
    Assign, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Break, Do, Else, Elseif, End, False, For, Function, If, In, Local, Nil, Not, Or, Return, Then, True,
    While,
    EndOfFile,
};
// clang-format on

struct Token {
    TokenKind kind;
    ek::string text;  // as written, except that a string's escapes are decoded and its quotes removed
    uint32_t line;
    uint32_t column;  // in bytes, from 1
};

// Throws an ek::runtime_error reading "chunk:line:column: message".
[[noreturn]] void failParse(const ek::string& chunkName, uint32_t line, uint32_t column,
                            const ek::string& message);

}  // namespace eskarn::lua
