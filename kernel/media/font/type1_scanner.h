// Picking known entries out of a font's PostScript text, without interpreting it.
#pragma once

#include "runtime/base/ctype.h"
#include "runtime/base/decimal.h"
#include "runtime/ek/string_view.h"

namespace ek::font {

// Keeps a position in a text it does not own and moves it forward as entries are found, skipped or
// parsed. Most reads go through take(), which stops at the end of the text, so the position stays
// within it; skip_past() sets the position itself. parse_ascii_int() does not go back on failure:
// the spaces, sign and digits it has read stay consumed.
class TextScanner {
public:
    explicit TextScanner(string_view text) : text_(text) {}

    size_t position() const { return position_; }
    string_view rest() const { return text_.substr(position_); }

    // Moves behind the next occurrence of `word`, or to the end.
    bool skip_past(string_view word) {
        const size_t found = text_.find(word, position_);
        position_ = found == string_view::npos ? text_.size() : found + word.size();
        return found != string_view::npos;
    }

    // Up to `count` bytes.
    string_view take(size_t count) {
        const string_view taken = rest().substr(0, count);
        position_ += taken.size();
        return taken;
    }

    template <class Predicate>
    string_view take_while(Predicate matches) {
        size_t count = 0;
        while (position_ + count < text_.size() && matches(text_[position_ + count])) ++count;
        return take(count);
    }

    void skip_spaces() { take_while(ek::isspace); }

    // An empty word gives false, since nothing is taken; a mismatch leaves the position alone.
    bool accept(string_view word) { return rest().starts_with(word) && !take(word.size()).empty(); }

    // False for a number that does not fit.
    bool parse_ascii_int(int32_t& out) {
        skip_spaces();
        const bool negative = accept("-");
        if (!negative) accept("+");
        const string_view digits = take_while(ek::isdigit);
        int64_t value = 0;
        for (char digit : digits) {
            // Negative numbers are built downwards, so that -2147483648 fits although 2147483648
            // does not. The range is tested after each digit, long before 64 bits could overflow.
            value = 10 * value + (negative ? '0' - digit : digit - '0');
            if (value < INT32_MIN || value > INT32_MAX) return false;
        }
        if (!digits.empty()) out = static_cast<int32_t>(value);
        return !digits.empty();
    }

    bool parse_ascii_double(double& out) {
        skip_spaces();
        const DecimalNumber number = read_decimal(rest().begin(), rest().end());
        out = number.value;
        return !take(number.end - rest().begin()).empty();
    }

private:
    string_view text_;
    size_t position_ = 0;
};

}  // namespace ek::font
