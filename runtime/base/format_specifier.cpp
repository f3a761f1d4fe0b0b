// Every conversion yields a prefix (sign or base mark) and a body; padding is added in one place.
#include "runtime/base/format_specifier.h"

#include "runtime/base/ctype.h"
#include "runtime/base/digits.h"
#include "runtime/base/exact_decimal.h"

namespace ek {
namespace {

constexpr int kFailed = -1;
constexpr int kNoPrecision = -1;
constexpr int kDefaultFloatPrecision = 6;

struct Specifier {
    explicit Specifier(string_view text) noexcept : text_(text) {
        if (!take_any_of("%")) return;
        while (take_any_of("-+ #0")) continue;
        flags_ = text_.substr(0, at_);
        width = take_number();
        if (take_any_of(".")) precision = take_number();
        while (take_any_of("hlLzjt")) continue;
        if (at_ == text_.size()) return;
        conversion = text_[at_];
        length = at_ + 1;
    }

    bool has_flag(char flag) const noexcept { return flags_.contains(flag); }

    bool is_usable_for(string_view conversions) const noexcept {
        return length == text_.size() && conversions.contains(conversion) && width <= kMaxFormatWidth &&
               precision <= kMaxFormatWidth;
    }

    const char* sign(bool negative) const noexcept {
        return negative ? "-" : has_flag('+') ? "+" : has_flag(' ') ? " " : "";
    }

    int width = 0;
    int precision = kNoPrecision;
    char conversion = 0;
    size_t length = 0;  // stays 0 when the text is incomplete

private:
    bool take_any_of(string_view bytes) noexcept {
        const bool found = at_ < text_.size() && bytes.contains(text_[at_]);
        if (found) ++at_;
        return found;
    }

    // Stops growing once it is too large to be accepted.
    int take_number() noexcept {
        int number = 0;
        for (; at_ < text_.size() && isdigit(text_[at_]); ++at_) {
            if (number <= kMaxFormatWidth) number = number * 10 + (text_[at_] - '0');
        }
        return number;
    }

    string_view text_;
    string_view flags_;
    size_t at_ = 0;
};

// The digits of one number, held in place, so that formatting allocates only in the caller's string.
class NumberText {
public:
    void push_back(char byte) { text_[size_++] = byte; }
    void append(string_view text) {
        for (char byte : text) push_back(byte);
    }
    void make_upper_case() {
        for (size_t i = 0; i < size_; ++i) text_[i] = static_cast<char>(toupper(text_[i]));
    }
    string_view view() const { return {text_, size_}; }

private:
    static constexpr size_t kMostBesidesDecimals = 320;  // the largest double has 309 digits

    char text_[kMaxFormatWidth + kMostBesidesDecimals];
    size_t size_ = 0;
};

enum class Padding { BlanksOnly, ZerosIfAsked };

int append_field(string& out, const Specifier& specifier, string_view prefix, string_view body,
                 Padding padding) {
    const size_t used = prefix.size() + body.size();
    const auto width = static_cast<size_t>(specifier.width);
    const size_t fill = width > used ? width - used : 0;
    const bool left = specifier.has_flag('-');
    const bool zeros = !left && padding == Padding::ZerosIfAsked && specifier.has_flag('0');

    if (!left && !zeros) out.append(fill, ' ');
    out.append(prefix);
    if (zeros) out.append(fill, '0');
    out.append(body);
    if (left) out.append(fill, ' ');
    return static_cast<int>(used + fill);
}

// Zero has no digits of its own, so a precision of 0 writes nothing for it.
void append_digits(NumberText& out, uint32_t value, uint32_t base, int at_least) {
    const Digits digits(value, base);
    const size_t count = value == 0 ? 0 : digits.size();
    for (size_t i = count; i < static_cast<size_t>(at_least); ++i) out.push_back('0');
    out.append({digits.c_str(), count});
}

// The digits from `highest` down, with the point after the power `units` and `decimals` digits behind it.
void append_decimal(NumberText& out, const ExactDecimal& number, int highest, int units, int decimals,
                    bool keep_point) {
    for (int power = highest; power >= units; --power) out.push_back(number.digit(power));
    if (decimals > 0 || keep_point) out.push_back('.');
    for (int i = 1; i <= decimals; ++i) out.push_back(number.digit(units - i));
}

void append_fixed(NumberText& out, ExactDecimal& number, int decimals, bool keep_point) {
    number.round_to(-decimals);
    append_decimal(out, number, number.exponent() > 0 ? number.exponent() : 0, 0, decimals, keep_point);
}

void append_scientific(NumberText& out, ExactDecimal& number, int decimals, bool keep_point) {
    number.round_to(number.exponent() - decimals);
    const int exponent = number.exponent();
    append_decimal(out, number, exponent, exponent, decimals, keep_point);
    out.append(exponent < 0 ? "e-" : "e+");
    append_digits(out, static_cast<uint32_t>(exponent < 0 ? -exponent : exponent), 10, 2);
}

// The conversion g: fixed or scientific, whichever suits the rounded value, without trailing zeros.
void append_general(NumberText& out, ExactDecimal& number, int precision, bool keep_zeros) {
    const int significant = precision == 0 ? 1 : precision;
    number.round_to(number.exponent() - significant + 1);
    const int exponent = number.exponent();
    const int lowest = keep_zeros ? exponent - significant + 1 : number.last_exponent();
    if (exponent < -4 || exponent >= significant) {
        append_scientific(out, number, exponent - lowest, keep_zeros);
    } else {
        append_fixed(out, number, lowest < 0 ? -lowest : 0, keep_zeros);
    }
}

void append_finite(NumberText& text, const Specifier& specifier, double value) {
    const int precision = specifier.precision == kNoPrecision ? kDefaultFloatPrecision : specifier.precision;
    const bool alternate = specifier.has_flag('#');
    ExactDecimal number(value);
    switch (tolower(specifier.conversion)) {
        case 'e': append_scientific(text, number, precision, alternate); break;
        case 'f': append_fixed(text, number, precision, alternate); break;
        default: append_general(text, number, precision, alternate); break;
    }
}

}  // namespace

size_t format_specifier_length(string_view text) noexcept {
    return Specifier(text).length;
}

int format_specifier(string& out, string_view text, int32_t value) {
    const Specifier specifier(text);
    if (!specifier.is_usable_for("cdiouxX")) return kFailed;
    const char conversion = specifier.conversion;
    if (conversion == 'c') {
        const auto byte = static_cast<char>(value);
        return append_field(out, specifier, "", string_view(&byte, 1), Padding::BlanksOnly);
    }

    const bool is_signed = conversion == 'd' || conversion == 'i';
    const auto bits = static_cast<uint32_t>(value);
    const uint32_t base = conversion == 'o' ? 8 : tolower(conversion) == 'x' ? 16 : 10;
    const bool has_precision = specifier.precision != kNoPrecision;
    NumberText body;
    append_digits(body, is_signed && value < 0 ? 0 - bits : bits, base,
                  has_precision ? specifier.precision : 1);
    if (conversion == 'X') body.make_upper_case();

    const char* prefix = is_signed ? specifier.sign(value < 0) : "";
    if (specifier.has_flag('#')) {
        if (base == 8 && !body.view().starts_with('0')) prefix = "0";
        if (base == 16 && value != 0) prefix = conversion == 'x' ? "0x" : "0X";
    }
    return append_field(out, specifier, prefix, body.view(),
                        has_precision ? Padding::BlanksOnly : Padding::ZerosIfAsked);
}

int format_specifier(string& out, string_view text, double value) {
    const Specifier specifier(text);
    if (!specifier.is_usable_for("eEfFgG")) return kFailed;
    const bool finite = __builtin_isfinite(value);
    NumberText body;
    if (finite) {
        append_finite(body, specifier, value);
    } else {
        body.append(__builtin_isnan(value) ? "nan" : "inf");
    }
    if (isupper(specifier.conversion)) body.make_upper_case();
    return append_field(out, specifier, specifier.sign(__builtin_signbit(value) != 0), body.view(),
                        finite ? Padding::ZerosIfAsked : Padding::BlanksOnly);
}

int format_specifier(string& out, string_view text, string_view value) {
    const Specifier specifier(text);
    if (!specifier.is_usable_for("s")) return kFailed;
    if (specifier.precision != kNoPrecision)
        value = value.substr(0, static_cast<size_t>(specifier.precision));
    return append_field(out, specifier, "", value, Padding::BlanksOnly);
}

void append_quoted(string& out, string_view text) {
    constexpr string_view kEscaped = "\t\n\r\"\\";
    constexpr string_view kEscapeLetters = "tnr\"\\";
    out.push_back('"');
    for (const char byte : text) {
        const size_t escape = kEscaped.find(byte);
        if (escape != string_view::npos) out.push_back('\\');
        out.push_back(escape != string_view::npos ? kEscapeLetters[escape] : byte);
    }
    out.push_back('"');
}

}  // namespace ek
