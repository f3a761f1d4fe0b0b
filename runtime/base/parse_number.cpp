// The standard number parsers: white space, sign and prefix around the readers of digits.h and decimal.h.
#include "runtime/base/cstdlib.h"
#include "runtime/base/cstring.h"
#include "runtime/base/ctype.h"
#include "runtime/base/decimal.h"
#include "runtime/base/digits.h"

namespace ek {
namespace {

struct ParsedInteger {
    uint64_t bits;      // modulo 2^64
    bool out_of_range;  // for strtoll, which lets the 64-bit patterns of other bases pass
    bool beyond_signed;
};

const char* skip_space(const char* text) noexcept {
    while (isspace(*text)) ++text;
    return text;
}

// The end of the bytes that can belong to a number, so that a long text is never measured whole.
const char* end_of_number(const char* text) noexcept {
    while (isalnum(*text) || *text == '.' || *text == '+' || *text == '-') ++text;
    return text;
}

void set_end(char** end, const char* position) noexcept {
    if (end) *end = const_cast<char*>(position);
}

ParsedInteger parse_integer(const char* text, char** end, int base) noexcept {
    const char* at = skip_space(text);
    const bool negative = *at == '-';
    if (negative || *at == '+') ++at;

    if ((base == 0 || base == 16) && at[0] == '0' && tolower(at[1]) == 'x') {
        base = 16;
        at += 2;
    } else if (base == 0) {
        base = *at == '0' ? 8 : 10;
    }

    const DigitRun run = read_digits(at, end_of_number(at), base);
    set_end(end, run.end == at ? text : run.end);
    const bool beyond_signed = run.value > uint64_t{INT64_MAX} + negative;
    return {negative ? 0 - run.value : run.value, run.wrapped || (base == 10 && beyond_signed),
            run.wrapped || beyond_signed};
}

// Only the `long` forms look at their base; a base that is refused reads nothing.
bool accept_base(const char* text, char** end, int base) noexcept {
    set_end(end, text);
    return base == 0 || is_valid_base(base);
}

}  // namespace

inline namespace libc {

long long strtoll(const char* text, char** end, int base) noexcept {
    const ParsedInteger parsed = parse_integer(text, end, base);
    if (parsed.out_of_range) ek_errno = kErrorInvalidArgument;
    return static_cast<long long>(parsed.bits);
}

unsigned long long strtoull(const char* text, char** end, int base) noexcept {
    return parse_integer(text, end, base).bits;
}

long strtol(const char* text, char** end, int base) noexcept {
    return accept_base(text, end, base) ? static_cast<long>(strtoll(text, end, base)) : 0;
}

unsigned long strtoul(const char* text, char** end, int base) noexcept {
    return accept_base(text, end, base) ? static_cast<unsigned long>(strtoull(text, end, base)) : 0;
}

double strtod(const char* text, char** end) noexcept {
    const char* first = skip_space(text);
    const DecimalNumber number = read_decimal(first, end_of_number(first));
    set_end(end, number.end == first ? text : number.end);
    return number.value;
}

float strtof(const char* text, char** end) noexcept {
    return static_cast<float>(strtod(text, end));
}

}  // namespace libc

bool parse_long_long(const char* text, size_t length, int base, long long& value) noexcept {
    if (length == 0) return false;
    char* end = nullptr;
    const ParsedInteger parsed = parse_integer(text, &end, base);
    if (parsed.beyond_signed || end != text + length) return false;
    value = static_cast<long long>(parsed.bits);
    return true;
}

}  // namespace ek
