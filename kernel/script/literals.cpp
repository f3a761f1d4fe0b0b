// String escapes and the syntax of numbers.
#include "kernel/script/literals.h"

#include "kernel/script/script.h"
#include "runtime/base/ctype.h"
#include "runtime/base/decimal.h"
#include "runtime/base/digits.h"

namespace {

bool es_token_is_string(ek::string_view token) {
    return token.size() >= 2 && (token.front() == '"' || token.front() == '\'') &&
           token.back() == token.front();
}

bool parse_magnitude(ek::string_view text, uint32_t& out) {
    if (text.starts_with("$")) return es_parse_digits(text.substr(1), 16, out);
    if (text.starts_with("0x") || text.starts_with("0X")) return es_parse_digits(text.substr(2), 16, out);
    return es_parse_digits(text, 10, out);
}

}  // namespace

char es_unescape(char letter) {
    switch (letter) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        default: return letter;
    }
}

bool es_decode_string_literal(ek::string_view token, EsStringBuilder& out) {
    const ek::string_view body = token.substr(1, token.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out.append(body[i]);
        } else if (body[++i] != 'x') {
            out.append(es_unescape(body[i]));
        } else {
            uint32_t byte;
            if (i + 2 >= body.size() || !es_parse_digits(body.substr(i + 1, 2), 16, byte)) return false;
            out.append(static_cast<char>(byte));
            i += 2;
        }
    }
    return true;
}

bool decode_string_token(ek::string_view token, ek::string& out) {
    token = ek::trimmed(token);
    EsStringBuilder decoded;
    ek::string_view text = token;
    if (es_token_is_string(token)) {
        if (!es_decode_string_literal(token, decoded) || decoded.failed()) return false;
        text = decoded.view();
    }
    out.clear();
    return !text.contains('\0') && out.try_append(text);
}

bool es_parse_digits(ek::string_view digits, uint32_t base, uint32_t& out) {
    const ek::DigitRun run = ek::read_digits(digits.begin(), digits.end(), static_cast<int>(base));
    if (digits.empty() || run.end != digits.end() || run.wrapped || run.value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(run.value);
    return true;
}

bool es_take_sign(ek::string_view& text) {
    const bool negative = text.starts_with("-");
    if (negative || text.starts_with("+")) text.remove_prefix(1);
    return negative;
}

bool es_signed_int(bool negative, uint32_t magnitude, int32_t& out) {
    if (magnitude > uint32_t{INT32_MAX} + (negative ? 1 : 0)) return false;
    out = static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

bool parse_uint32_token(ek::string_view token, uint32_t& out) {
    return parse_magnitude(ek::trimmed(token), out);
}

bool es_parse_int_literal(ek::string_view token, int32_t& out) {
    token = ek::trimmed(token);
    const bool negative = es_take_sign(token);
    uint32_t magnitude;
    return parse_magnitude(token, magnitude) && es_signed_int(negative, magnitude, out);
}

bool es_parse_pointer_literal(ek::string_view token, uint32_t& out) {
    return parse_uint32_token(token, out) && out > INT32_MAX;
}

// The whole text is read, however long: a copy into a buffer would cut a long one into another number.
bool es_parse_float_literal(ek::string_view token, float& out) {
    token = ek::trimmed(token);
    const ek::DecimalNumber number = ek::read_decimal(token.begin(), token.end());
    if (number.end == token.begin() || number.end != token.end()) return false;
    out = static_cast<float>(number.value);
    return true;
}

bool es_token_looks_numeric(ek::string_view token) {
    es_take_sign(token);
    size_t points = 0;
    for (char character : token) {
        if (character == '.') {
            ++points;
        } else if (!isdigit(character)) {
            return false;
        }
    }
    return points <= 1 && token.size() > points;
}
