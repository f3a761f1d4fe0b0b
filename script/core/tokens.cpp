// The tokeniser and the analysis of its tokens.
//
// There are no keywords at this level, no negative numbers, and a dot separates nothing: `a.b` is one word,
// which is neither a name nor a number.
#include "script/core/tokens.h"

#include "runtime/base/ctype.h"
#include "script/core/scopes.h"

namespace eskarn::script {
namespace {

// Cuts a statement into tokens and works out what each one means. tokenise goes from left to
// right, dropping blanks: a quote starts a string literal, then operators and punctuation are
// tried, and whatever remains up to the next of these is a word. analyseToken looks at one token
// by itself and fills in its class, constant, symbol and operator, which the evaluator reads in
// place of the text. As a sign is always cut off, `-5` arrives as two tokens and is negated during
// evaluation.
constexpr ek::string_view kOneByteTokens = "!#%()*+,-/:;<=>[\\]^{}";
// `~` is only in this list, so `~=` is an operator while a lone `~` becomes part of a word.
constexpr ek::string_view kBytesBeforeEquals = "!%*+-/<=>\\^~";

bool isAmong(char byte, ek::string_view bytes) {
    return bytes.find(byte) != ek::string_view::npos;
}

// The misspellings are part of the language.
bool isTrueToken(ek::string_view token) {
    return token == "true" || token == "ture" || token == "tre" || token == "tue";
}

bool isFalseToken(ek::string_view token) {
    return token == "false" || token == "flase" || token == "fasle" || token == "flse";
}

bool isQuote(char byte) {
    return byte == '"' || byte == '\'';
}

bool isDigit(char byte) {
    // The cast matters, as a negative char is not a valid argument for the ctype functions.
    return isdigit(static_cast<unsigned char>(byte));
}

// Of the operator or punctuation that starts `rest`; 0 when none does.
size_t operatorLength(ek::string_view rest) {
    // Pairs are tried first, or `<=` would be cut into `<` and `=`. A single `&` or `|` is no
    // operator and stays in its word.
    if (rest.starts_with("&&") || rest.starts_with("||")) return 2;
    if (rest.size() > 1 && rest[1] == '=' && isAmong(rest[0], kBytesBeforeEquals)) return 2;
    return isAmong(rest[0], kOneByteTokens) ? 1 : 0;
}

size_t stringLiteralLength(ek::string_view rest, const ErrorLocation& where) {
    // A backslash takes the next byte with it, so in `"a\"b"` the quote at index 3 is passed over
    // and the one at index 5 closes, giving a length of 6. A backslash at the very end runs past
    // the text and ends in the error.
    for (size_t i = 1; i < rest.size(); i += rest[i] == '\\' ? 2 : 1) {
        if (rest[i] == rest[0]) return i + 1;
    }
    throwScriptError("Unterminated string literal", rest, where);
}

bool startsWithBlank(ek::string_view rest) {
    return isspace(static_cast<unsigned char>(rest[0]));
}

size_t wordLength(ek::string_view text) {
    ek::string_view rest = text;
    while (!rest.empty() && !rest.starts_with("@@") && !isQuote(rest[0]) && !startsWithBlank(rest) &&
           operatorLength(rest) == 0) {
        rest.remove_prefix(1);
    }
    return text.size() - rest.size();
}

bool isIdentifier(ek::string_view token) {
    for (char byte : token) {
        if (!isalnum(static_cast<unsigned char>(byte)) && byte != '_' && byte != '$') return false;
    }
    // `9a` fails here and is no number either, so it is left as class Other.
    return !token.empty() && !isDigit(token[0]);
}

// Digits with at most one point among them. There are no exponents and no other bases.
bool tokenLooksNumeric(ek::string_view token) {
    if (token.starts_with("-") || token.starts_with("+")) token.remove_prefix(1);
    size_t points = 0;
    for (char byte : token) {
        if (byte != '.' && !isDigit(byte)) return false;
        points += byte == '.';
    }
    // Demands at least one digit: `.5` and `5.` pass, but `.` does not. `...` has too many points,
    // which leaves it for the varargs test.
    return points <= 1 && token.size() > points;
}

// An integer too large for an int is a float.
Variable numberValue(ek::string_view token) {
    if (int whole = 0; parseIntStrict(token, whole)) return Variable(whole);
    float real = 0;
    parseFloatStrict(token, real);
    return Variable(real);
}

bool isStringLiteral(ek::string_view token) {
    // The length test keeps a lone quote from serving as both ends.
    return token.size() >= 2 && isQuote(token[0]) && token[token.size() - 1] == token[0];
}

ek::string decodeStringToken(ek::string_view literal) {
    const ek::string_view inner = literal.substr(1, literal.size() - 2);
    ek::string text;
    for (size_t i = 0; i < inner.size(); ++i) {
        char byte = inner[i];
        if (byte == '\\' && i + 1 < inner.size()) {
            byte = inner[++i];
            // Any other escaped byte stands for itself: `\\` gives one backslash and `\q` gives q.
            byte = byte == 'n' ? '\n' : byte == 't' ? '\t' : byte == 'r' ? '\r' : byte;
        }
        text += byte;
    }
    return text;
}

}  // namespace

Tokens tokenise(const ErrorLocation& where) {
    Tokens tokens;
    // `@@` ends the statement, but not inside a string literal, which is taken whole.
    for (ek::string_view rest = where.lineText; !rest.empty() && !rest.starts_with("@@");) {
        if (startsWithBlank(rest)) {
            rest.remove_prefix(1);
            continue;
        }
        size_t length = isQuote(rest[0]) ? stringLiteralLength(rest, where) : operatorLength(rest);
        // No blank, quote, operator or `@@` starts the text here, so the word has at least one
        // byte and the loop moves on.
        if (length == 0) length = wordLength(rest);
        if (!tokens.try_push_back(ek::string(rest.substr(0, length)))) fail(kNoRoomToCompile);
        rest.remove_prefix(length);
    }
    return tokens;
}

TokenAnalysis analyseToken(ek::string_view token, SymbolTable& symbols) {
    TokenAnalysis analysis;
    // Set whatever the class is, since one token can play two parts: `-` is a prefix through its
    // punctuation and an operator through this.
    analysis.binaryOperator = classifyBinaryOperator(token);
    if (isIdentifier(token)) {
        analysis.symbol = symbols.intern(token);
        analysis.tokenClass = token == "not" ? TokenClass::Not : TokenClass::Name;
        if (const bool isTrue = isTrueToken(token); isTrue || isFalseToken(token)) {
            analysis.tokenClass = TokenClass::BoolWord;
            analysis.constant = Variable(isTrue);
        }
    } else if (tokenLooksNumeric(token)) {
        analysis.tokenClass = TokenClass::Number;
        analysis.constant = numberValue(token);
    } else if (isStringLiteral(token)) {
        analysis.tokenClass = TokenClass::String;
        analysis.constant = Variable(decodeStringToken(token));
    } else if (token == "...") {
        analysis.tokenClass = TokenClass::Varargs;
    } else if (token.size() == 1) {
        // Two-byte operators keep a punctuation of 0, so a test for '=' does not accept `==`.
        analysis.punctuation = token[0];
    }
    return analysis;
}

}  // namespace eskarn::script
