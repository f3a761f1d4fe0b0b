// Numbers to text and back, for strings and views.
#include "runtime/ek/charconv.h"

#include "runtime/base/decimal.h"
#include "runtime/ek/exception.h"

namespace ek {
namespace {

constexpr char kNotANumberMessage[] = "invalid number";

template <class Int>
Int parse_or_throw(string_view text, size_t* consumed, int base) {
    Int value = 0;
    const from_chars_result result = from_chars(text.begin(), text.end(), value, base);
    if (result.ec == errc::invalid_argument) throw runtime_error(kNotANumberMessage);
    if (result.ec == errc::out_of_range) throw runtime_error("number out of range");
    if (consumed) *consumed = static_cast<size_t>(result.ptr - text.begin());
    return value;
}

}  // namespace

string to_string(double value) noexcept {
    const FixedDecimal text(value);
    return string(text.c_str(), text.size());
}

int stoi(string_view text, size_t* consumed, int base) {
    return parse_or_throw<int>(text, consumed, base);
}

long long stoll(string_view text, size_t* consumed, int base) {
    return parse_or_throw<long long>(text, consumed, base);
}

double stod(string_view text, size_t* consumed) {
    const char* first = text.substr(text.find_first_not_of(" \t\n\r")).begin();
    const DecimalNumber number = read_decimal(first, text.end());
    if (number.end == first) throw runtime_error(kNotANumberMessage);
    if (consumed) *consumed = static_cast<size_t>(number.end - text.begin());
    return number.value;
}

}  // namespace ek
