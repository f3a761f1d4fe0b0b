// Searching and comparing bytes.
#include "runtime/ek/string_view.h"

#include "runtime/base/ctype.h"

namespace ek {

// Scans bytes one position at a time and answers with an index or `npos`. Backward scans start one
// above the first candidate and step down before each test, so they reach index 0 without
// wrapping. The two set scans serve both the "of" and the "not of" searches.
size_t string_view::find(char byte, size_t from) const noexcept {
    for (size_t at = from; at < size_; ++at) {
        if (data_[at] == byte) return at;
    }
    return npos;
}

size_t string_view::find(string_view needle, size_t from) const noexcept {
    if (needle.size_ > size_) return npos;
    if (needle.empty()) return from <= size_ ? from : npos;
    // The subtraction cannot wrap, as longer needles have already returned.
    for (size_t at = from; at <= size_ - needle.size_; ++at) {
        if (data_[at] == needle[0] && memcmp(data_ + at, needle.data_, needle.size_) == 0) return at;
    }
    return npos;
}

size_t string_view::rfind(string_view needle, size_t from) const noexcept {
    if (needle.size_ > size_) return npos;
    // Searching "abcab" for "ab" starts at 4 and tests 3 first.
    for (size_t at = min(from, size_ - needle.size_) + 1; at-- > 0;) {
        if (memcmp(data_ + at, needle.data_, needle.size_) == 0) return at;
    }
    return npos;
}

size_t string_view::scan_up(string_view set, size_t from, bool in_set) const noexcept {
    for (size_t at = from; at < size_; ++at) {
        if (set.contains(data_[at]) == in_set) return at;
    }
    return npos;
}

size_t string_view::scan_down(string_view set, size_t from, bool in_set) const noexcept {
    // `from` is compared before 1 is added, because `npos + 1` would be 0.
    for (size_t at = from < size_ ? from + 1 : size_; at-- > 0;) {
        if (set.contains(data_[at]) == in_set) return at;
    }
    return npos;
}

int string_view::compare(string_view other) const noexcept {
    if (const int difference = memcmp(data_, other.data_, min(size_, other.size_))) return difference;
    return (size_ > other.size_) - (size_ < other.size_);
}

bool equals_ignoring_case(string_view a, string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t at = 0; at < a.size(); ++at) {
        if (tolower(a[at]) != tolower(b[at])) return false;
    }
    return true;
}

string_view trimmed(string_view text, string_view blanks) noexcept {
    text.remove_prefix(text.find_first_not_of(blanks));
    // For text of blanks only, `npos + 1` wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(blanks) + 1);
}

}  // namespace ek
