// Cutting a line into tokens and classifying them.
#include "kernel/script/builtins/builtin.h"
#include "kernel/script/literals.h"
#include "kernel/script/token.h"
#include "runtime/base/ctype.h"

namespace {

using enum EsTokenKind;

struct Spelling {
    ek::string_view text;
    EsTokenKind kind;
    EsPrecedence precedence = EsPrecedence::None;
};

// The two-character operators come first, so that they win.
constexpr Spelling kPunctuation[] = {
    {"||", Or, EsPrecedence::Or},
    {"&&", And, EsPrecedence::And},
    {"==", Equal, EsPrecedence::Equality},
    {"!=", NotEqual, EsPrecedence::Equality},
    {"~=", NotEqual, EsPrecedence::Equality},
    {"<=", LessEqual, EsPrecedence::Comparison},
    {">=", GreaterEqual, EsPrecedence::Comparison},
    {"+=", PlusAssign},
    {"-=", MinusAssign},
    {"*=", StarAssign},
    {"/=", SlashAssign},
    {"<", Less, EsPrecedence::Comparison},
    {">", Greater, EsPrecedence::Comparison},
    {"+", Plus, EsPrecedence::Additive},
    {"-", Minus, EsPrecedence::Additive},
    {"*", Star, EsPrecedence::Multiplicative},
    {"/", Slash, EsPrecedence::Multiplicative},
    {"\\", Backslash, EsPrecedence::Multiplicative},
    {"%", Percent, EsPrecedence::Multiplicative},
    {"^", Caret, EsPrecedence::Power},
    {"=", Assign},
    {"!", Bang},
    {"#", Hash},
    {",", Comma},
    {":", Colon},
    {";", Semicolon},
    {"(", OpenParen},
    {")", CloseParen},
    {"[", OpenSquare},
    {"]", CloseSquare},
    {"{", OpenBrace},
    {"}", CloseBrace},
};

constexpr Spelling kKeywords[] = {
    {"if", If},
    {"elseif", ElseIf},
    {"else", Else},
    {"end", End},
    {"while", While},
    {"repeat", Repeat},
    {"until", Until},
    {"for", For},
    {"in", In},
    {"function", Function},
    {"decay", Decay},
    {"local", Local},
    {"native", Local},
    {"return", Return},
    {"break", Break},
    {"not", Not},
    {"or", Or, EsPrecedence::Or},
    {"and", And, EsPrecedence::And},
    {"...", Ellipsis},
};

bool is_quote(char character) {
    return character == '"' || character == '\'';
}

bool starts_comment(ek::string_view text) {
    return text.starts_with("@@");
}

const Spelling* punctuation_at(ek::string_view text) {
    if (isalnum(text.front())) return nullptr;
    for (const Spelling& spelling : kPunctuation) {
        if (text.front() == spelling.text.front() && text.starts_with(spelling.text)) return &spelling;
    }
    return nullptr;
}

// Dots and every byte without a meaning of its own belong to a word.
size_t word_length(ek::string_view text) {
    size_t length = 1;
    for (; length < text.size(); ++length) {
        const ek::string_view rest = text.substr(length);
        if (isspace(rest.front()) || is_quote(rest.front()) || starts_comment(rest) || punctuation_at(rest))
            break;
    }
    return length;
}

// With both quotes; 0 when the string is never closed.
size_t string_length(ek::string_view text) {
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == text.front()) return i + 1;
        if (text[i] == '\\') ++i;
    }
    return 0;
}

bool es_is_identifier(ek::string_view word) {
    for (char character : word) {
        if (!isalnum(character) && character != '_' && character != '$' && character != '.') return false;
    }
    return !isdigit(word.front()) && word.front() != '.';
}

bool read_word_literal(ek::string_view word, EsValue& out) {
    int32_t number;
    uint32_t address;
    float fraction;
    if (es_parse_int_literal(word, number)) {
        out = es_make_int(number);
    } else if (es_parse_pointer_literal(word, address)) {
        out = es_make_pointer(address);
    } else if (es_token_looks_numeric(word) && es_parse_float_literal(word, fraction)) {
        out = es_make_float(fraction);
    } else if (es_token_equals(word, "true") || es_token_equals(word, "false")) {
        out = es_make_bool(es_token_equals(word, "true"));
    } else {
        return es_token_equals(word, "nil") || es_token_equals(word, "null");
    }
    return true;
}

void classify_as(EsToken& token, const Spelling& spelling) {
    token.kind = spelling.kind;
    token.precedence = spelling.precedence;
}

// "$" and hex digits spell an address, never a name: one that does not fit 32 bits is refused as a word
// that means nothing, as "0x" and too many digits are.
bool spells_address(ek::string_view word) {
    if (word.size() < 2 || word.front() != '$') return false;
    for (char digit : word.substr(1)) {
        if (!isxdigit(digit)) return false;
    }
    return true;
}

// These two fail only when the heap is exhausted.
bool classify_word(EsToken& token) {
    if (es_is_identifier(token.text) && !spells_address(token.text)) {
        token.kind = Name;
        token.symbol = es_intern(token.text);
        if (!token.symbol) return false;
    }
    if (read_word_literal(token.text, token.literal)) token.kind = Literal;
    for (const Spelling& keyword : kKeywords) {
        if (es_token_equals(token.text, keyword.text)) classify_as(token, keyword);
    }
    return true;
}

bool classify_string(EsToken& token) {
    EsStringBuilder decoded;
    token.kind = es_decode_string_literal(token.text, decoded) ? Literal : BadString;
    return decoded.take(token.literal);
}

bool leave_bracket(size_t& depth) {
    if (depth == 0) return false;
    --depth;
    return true;
}

}  // namespace

EsTokenizeResult es_tokenize_line(ek::string_view line, ek::vector<EsToken>& tokens) {
    for (line = ek::trimmed(line); !line.empty() && !starts_comment(line); line = ek::trimmed(line)) {
        EsToken token;
        bool classified = true;
        if (is_quote(line.front())) {
            token.text = line.substr(0, string_length(line));
            if (token.text.empty()) return EsTokenizeResult::UnclosedString;
            classified = classify_string(token);
        } else if (const Spelling* spelling = punctuation_at(line)) {
            token.text = line.substr(0, spelling->text.size());
            classify_as(token, *spelling);
        } else {
            token.text = line.substr(0, word_length(line));
            classified = classify_word(token);
        }
        line.remove_prefix(token.text.size());
        if (!classified || !tokens.try_push_back(ek::move(token))) return EsTokenizeResult::OutOfMemory;
    }
    return EsTokenizeResult::Done;
}

EsTokenRange EsTokenRange::take_until(EsTokenKind separator) {
    const EsToken* first = begin_;
    EsBracketDepth depth;
    while (!empty() && (begin_->kind != separator || depth.is_open())) depth.track(take().kind);
    return {first, begin_};
}

bool EsBracketDepth::track(EsTokenKind kind) {
    switch (kind) {
        case OpenParen: ++parens_; return true;
        case OpenSquare: ++squares_; return true;
        case OpenBrace: ++braces_; return true;
        case CloseParen: return leave_bracket(parens_);
        case CloseSquare: return leave_bracket(squares_);
        case CloseBrace: return leave_bracket(braces_);
        default: return true;
    }
}
