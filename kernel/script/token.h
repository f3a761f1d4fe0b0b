// Tokens: the only form into which source text is ever translated.
//
// Whatever can be known from a token's text alone (its kind, its literal value, its symbol) is worked out
// once, so running a line compares no text. No word is reserved: a keyword also has a symbol, and names a
// variable wherever it means nothing else.
#pragma once

#include "kernel/script/value.h"
#include "kernel/script/variables.h"

// clang-format off
enum class EsTokenKind : uint8_t {
    None,       // past the last token
    Invalid,    // a word that means nothing
    Name,
    Literal,
    BadString,  // a quoted token with a malformed escape: an error only if it is reached
    Ellipsis,

    If, ElseIf, Else, End, While, Repeat, Until, For, In, Function, Decay, Local, Return, Break, Not,

    Or, And,
    Equal, NotEqual,
    Less, LessEqual, Greater, GreaterEqual,
    Plus, Minus,
    Star, Slash, Backslash, Percent,
    Caret,

    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign,
    Bang, Hash, Comma, Colon, Semicolon,
    OpenParen, CloseParen, OpenSquare, CloseSquare, OpenBrace, CloseBrace,
};
// clang-format on

// How tightly a token binds as an operator between two values.
enum class EsPrecedence : uint8_t { None, Or, And, Equality, Comparison, Additive, Multiplicative, Power };

struct EsToken {
    EsTokenKind kind = EsTokenKind::Invalid;
    EsPrecedence precedence = EsPrecedence::None;
    ek::string_view text;    // as written; points into the line
    EsRef<EsSymbol> symbol;  // when the text is an identifier
    EsValue literal;
};

// A run of tokens, consumed from the front.
class EsTokenRange {
public:
    EsTokenRange() = default;
    EsTokenRange(const EsToken* begin, const EsToken* end) : begin_(begin), end_(end) {}
    explicit EsTokenRange(const ek::vector<EsToken>& tokens)
        : EsTokenRange(tokens.data(), tokens.data() + tokens.size()) {}

    const EsToken* begin() const { return begin_; }
    const EsToken* end() const { return end_; }
    bool empty() const { return begin_ == end_; }
    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    const EsToken& operator[](size_t index) const { return begin_[index]; }

    // These may look past the end.
    EsTokenKind kind(size_t index = 0) const {
        return index < size() ? begin_[index].kind : EsTokenKind::None;
    }
    EsSymbol* symbol(size_t index = 0) const { return index < size() ? begin_[index].symbol.get() : nullptr; }
    ek::string_view text_or(ek::string_view fallback) const { return empty() ? fallback : begin_->text; }
    EsTokenRange from(size_t index) const { return {begin_ + ek::min(index, size()), end_}; }

    const EsToken& take() { return *begin_++; }
    bool match(EsTokenKind wanted) {
        if (empty() || begin_->kind != wanted) return false;
        ++begin_;
        return true;
    }

    // Takes the tokens before the first `separator` outside brackets, or all when there is none. The
    // separator itself stays.
    EsTokenRange take_until(EsTokenKind separator);

private:
    const EsToken* begin_ = nullptr;
    const EsToken* end_ = nullptr;
};

// Counts open brackets, each kind by itself.
class EsBracketDepth {
public:
    // False for a closing bracket that had no opener; the counts stay as they were.
    bool track(EsTokenKind kind);
    void track(EsTokenRange tokens) {
        for (const EsToken& token : tokens) track(token.kind);
    }
    bool is_open() const { return parens_ != 0 || squares_ != 0 || braces_ != 0; }
    bool has_open_paren() const { return parens_ != 0; }

private:
    size_t parens_ = 0;
    size_t squares_ = 0;
    size_t braces_ = 0;
};

enum class EsTokenizeResult { Done, UnclosedString, OutOfMemory };

// Appends the tokens of a line, up to its comment. They point into `line`.
EsTokenizeResult es_tokenize_line(ek::string_view line, ek::vector<EsToken>& tokens);
