// Turns the text of a regular expression into steps, each holding the set of bytes that it accepts.
//
// Case folding is settled here, so the matcher tests one bit whatever the flags are.
#include "runtime/base/ctype.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/regex.h"

namespace ek {
namespace {

using detail::ByteSet;
using detail::RegexStep;
using Kind = RegexStep::Kind;

constexpr size_t kNowhere = string::npos;

// Both ends belong to the range. The counter is an int, so it can step past 127 and end the loop.
// Because bytes compare as signed, a range from 'a' (97) to byte 0xE9 (-23) runs from -23 up to
// 97: bytes 0xE9 to 0xFF, then 0 to 'a'.
void add_range(ByteSet& set, char one, char other) {
    const int from = static_cast<signed char>(one);
    const int to = static_cast<signed char>(other);
    const int high = from < to ? to : from;
    for (int byte = from < to ? from : to; byte <= high; ++byte) set.add(static_cast<char>(byte));
}

// Adds the class that a backslash and this letter name. False when they name none.
bool add_class(ByteSet& set, char letter) {
    // Built apart from `set`, so that inverting for a capital letter leaves the members already
    // there alone, as the x in `[x\D]`.
    ByteSet members;
    switch (tolower(letter)) {
        case 'd': add_range(members, '0', '9'); break;
        case 's':
            add_range(members, '\t', '\r');
            members.add(' ');
            break;
        case 'w':
            add_range(members, '0', '9');
            add_range(members, 'A', 'Z');
            add_range(members, 'a', 'z');
            members.add('_');
            break;
        default: return false;
    }
    if (isupper(letter)) members.invert();
    set.add(members);
    return true;
}

// Works in two passes over the same elements: the first pairs the parentheses, the second emits
// one step for each element together with its repeat mark. Positions count from after a leading
// '^', which the constructor of `regex` strips.
class Compiler {
public:
    Compiler(string_view pattern, bool ignore_case, vector<RegexStep>& steps)
        : pattern_(pattern), ignore_case_(ignore_case), steps_(steps) {}

    // Returns the number of captures.
    uint32_t compile() {
        // Has to run first, because `is_group_mark` answers from what it records.
        mark_balanced_parentheses();
        uint32_t capture_count = 0;
        vector<uint32_t> open_captures;
        for (size_t at = 0; at < pattern_.size();) {
            RegexStep step;
            const size_t end = element_end(at);
            if (is_group_mark(at) && pattern_[at] == '(') {
                step.kind = Kind::Open;
                // Numbers go up at each opening, while the stack closes the innermost first:
                // `(a(b))` opens 1 and 2, then closes 2 and 1.
                step.capture = ++capture_count;
                open_captures.push_back(step.capture);
                at = end;
            } else if (is_group_mark(at)) {
                step.kind = Kind::Close;
                // Never empty here, since only parentheses that have a partner are marked.
                step.capture = open_captures.back();
                open_captures.pop_back();
                at = end;
            } else if (pattern_[at] == '$' && end == pattern_.size()) {
                // An escaped `\$` starts with the backslash and so does not get here. In `(a$)`
                // the '$' is not the last byte and stays ordinary.
                step.kind = Kind::End;
                at = end;
            } else {
                step.bytes = element_bytes(at, end);
                at = end;
                // Moves `at` past the mark. Only this branch looks for one, so a mark after a
                // parenthesis or after another mark becomes an element itself: `a**` is a run of
                // a, then one '*'.
                step.kind = take_repeat(at);
            }
            if (!steps_.try_push_back(step)) throw runtime_error("out of memory while compiling a pattern");
        }
        return capture_count;
    }

private:
    bool is_at(size_t at, char byte) const { return at < pattern_.size() && pattern_[at] == byte; }
    bool is_group_mark(size_t at) const { return !balanced_.empty() && balanced_[at] != 0; }
    char fold(char byte) const { return ignore_case_ ? static_cast<char>(tolower(byte)) : byte; }

    // The end of one byte, which a backslash may precede.
    size_t byte_end(size_t at) const {
        // A backslash that ends the pattern has nothing to escape and counts as a byte by itself.
        return at + (pattern_[at] == '\\' && at + 1 < pattern_.size() ? 2 : 1);
    }

    size_t closing_bracket(size_t at) const {
        // Going by whole escapes keeps `\]` from closing the set. A ']' right after the '[' does
        // close it, so `[]` is a set that accepts nothing.
        for (++at; at < pattern_.size(); at = byte_end(at)) {
            if (pattern_[at] == ']') return at;
        }
        return kNowhere;
    }

    // A '[' that is never closed is an element of one byte.
    size_t element_end(size_t at) const {
        const size_t closing = pattern_[at] == '[' ? closing_bracket(at) : kNowhere;
        return closing == kNowhere ? byte_end(at) : closing + 1;
    }

    // Stepping by elements passes over parentheses that are escaped or inside a set. In `(()` the
    // ')' pairs with the second '(', and the first stays an ordinary byte.
    void mark_balanced_parentheses() {
        vector<size_t> open;
        for (size_t at = 0; at < pattern_.size(); at = element_end(at)) {
            if (pattern_[at] == '(') {
                open.push_back(at);
            } else if (pattern_[at] == ')' && !open.empty()) {
                balanced_.resize(pattern_.size());
                balanced_[open.back()] = balanced_[at] = 1;
                open.pop_back();
            }
        }
    }

    Kind take_repeat(size_t& at) const {
        // Tested before the single marks, or the '?' would be left over as an ordinary byte. That
        // is what happens after the other marks: `a+?` is a run of a, then a '?'.
        if (is_at(at, '*') && is_at(at + 1, '?')) {
            at += 2;
            return Kind::Fewest;
        }
        const Kind kind = is_at(at, '*')   ? Kind::AnyNumber
                          : is_at(at, '+') ? Kind::AtLeastOnce
                          : is_at(at, '?') ? Kind::Optional
                                           : Kind::Once;
        if (kind != Kind::Once) ++at;
        return kind;
    }

    ByteSet element_bytes(size_t at, size_t end) const {
        ByteSet bytes;
        // '.' is the complement of an empty set.
        bool negated = pattern_[at] == '.';
        // A closed set is at least two bytes long, so a length of one means a '[' that stands for
        // itself.
        if (pattern_[at] == '[' && end > at + 1) {
            negated = pattern_[at + 1] == '^';
            add_members(bytes, at + (negated ? 2 : 1), end - 1);
        } else if (!negated) {
            add_members(bytes, at, end);
        }
        if (ignore_case_) bytes = unfolded(bytes);
        if (negated) bytes.invert();
        return bytes;
    }

    // The length test ensures that there is a byte after the backslash. When the answer is true,
    // the class has already been added to `set`.
    bool add_class_at(ByteSet& set, size_t at) const {
        return byte_end(at) == at + 2 && add_class(set, pattern_[at + 1]);
    }

    void add_members(ByteSet& set, size_t at, size_t end) const {
        while (at < end) {
            const bool is_class = add_class_at(set, at);
            at = byte_end(at);
            if (is_class) continue;

            // `at` is now past the byte, so the one before it is the byte meant, escaped or not.
            // It is folded because `unfolded` looks up lower-case forms only: a 'K' stored as it
            // stands would match nothing.
            const char low = fold(pattern_[at - 1]);
            char high = low;
            // A class cannot end a range: the dash before it stays a member.
            if (at + 1 < end && pattern_[at] == '-' && !add_class_at(set, at + 1)) {
                // Reached only with a byte after the dash inside the set, so in `[a-]` the dash is
                // a member. In `[a-\d]` the test above adds the digits early, and adding them
                // again on their own turn changes nothing.
                at = byte_end(at + 1);
                high = fold(pattern_[at - 1]);
            }
            add_range(set, low, high);
        }
    }

    // The bytes whose lower-case form is in the set.
    ByteSet unfolded(const ByteSet& folded) const {
        ByteSet bytes;
        // An int, because a counter of one byte could never reach 256.
        for (int code = 0; code < 256; ++code) {
            const auto byte = static_cast<char>(code);
            if (folded.has(fold(byte))) bytes.add(byte);
        }
        return bytes;
    }

    string_view pattern_;
    bool ignore_case_;
    vector<RegexStep>& steps_;
    vector<uint8_t> balanced_;  // by pattern position; empty when the pattern has no group
};

}  // namespace

// Only the first '^' is taken off and remembered as a flag; it makes no step, and a later one is
// an ordinary byte.
regex::regex(string_view pattern, uint32_t flags) : anchored_(!pattern.empty() && pattern[0] == '^') {
    capture_count_ = Compiler(pattern.substr(anchored_ ? 1 : 0), (flags & icase) != 0, steps_).compile();
}

regex::regex(const regex& other) : capture_count_(other.capture_count_), anchored_(other.anchored_) {
    // Room for all the steps is made first, so running out of memory shows up here, before any
    // step is copied.
    if (!steps_.try_reserve(other.steps_.size()))
        throw runtime_error("out of memory while copying a pattern");
    for (const RegexStep& step : other.steps_) steps_.push_back(step);
}

regex& regex::operator=(const regex& other) {
    // The copy is complete before this object changes, so a failure leaves the old pattern in
    // place, and assigning a regex to itself works.
    regex copy(other);
    return *this = move(copy);
}

}  // namespace ek
