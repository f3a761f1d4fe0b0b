// The search builtins. There is no pattern language: three fixed texts have a meaning, and every other
// pattern is looked for as it stands.
#include "rosk/library/builtins.h"
#include "rosk/text.h"
#include "runtime/base/ctype.h"

namespace eskarn::ruby {
namespace {

constexpr ek::string_view kDigitRun = "%d+";
constexpr ek::string_view kOneDigit = "%d";                 // in string_gsub only
constexpr ek::string_view kWordAndNumber = "(%a+)%-(%d+)";  // in string_match only
constexpr size_t kNotFound = ek::string_view::npos;

// The offsets [first, second) of a match.
using Range = ek::pair<size_t, size_t>;

ek::string_view textIn(ek::string_view text, Range range) {
    return text.substr(range.first, range.second - range.first);
}

// The first run of bytes of one class at or after `from`; empty, at the end of the text, when there is none.
Range nextRun(ek::string_view text, size_t from, bool (*inClass)(int)) {
    const auto belongs = [&](size_t offset) { return inClass(static_cast<unsigned char>(text[offset])); };
    while (from < text.size() && !belongs(from)) ++from;
    size_t end = from;
    while (end < text.size() && belongs(end)) ++end;
    return {from, end};
}

// The matches in a text, from left to right and without overlap. They are found one at a time, since a list
// of them could be sixteen times the size of the text.
struct Matches {
    enum class Kind { DigitRun, OneDigit, Literal };

    ek::string_view text;
    Kind kind;
    ek::string_view literal = {};
    size_t from = 0;

    // False when there are no more. An empty literal matches at one place for ever.
    bool next(Range& match) {
        if (kind == Kind::DigitRun) {
            match = nextRun(text, from, isdigit);
            if (match.first == text.size()) return false;
        } else {
            const bool isLiteral = kind == Kind::Literal;
            const size_t at = isLiteral ? text.find(literal, from) : text.find_first_of("0123456789", from);
            if (at == kNotFound) return false;
            match = {at, at + (isLiteral ? literal.size() : 1)};
        }
        from = match.second;
        return true;
    }
};

Matches digitRuns(ek::string_view text) {
    return {text, Matches::Kind::DigitRun};
}

Matches matchesOf(ek::string_view text, ek::string_view pattern) {
    return pattern == kDigitRun ? digitRuns(text) : Matches{text, Matches::Kind::Literal, pattern};
}

// The first "letters-digits" in the text, as its two runs.
RubyValue matchWordAndNumber(ek::string_view text) {
    for (Range word = nextRun(text, 0, isalpha); word.second + 1 < text.size();
         word = nextRun(text, word.second, isalpha)) {
        if (text[word.second] == '-' && isdigit(static_cast<unsigned char>(text[word.second + 1]))) {
            const Range number = nextRun(text, word.second, isdigit);
            return RubyValue::Array{stringValue(textIn(text, word)), stringValue(textIn(text, number))};
        }
    }
    return nullptr;
}

}  // namespace

RubyValue builtinStringFind(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    Range match;
    if (!matchesOf(text, call.string(1)).next(match)) return nullptr;
    return RubyValue::Array{countValue(match.first + 1), countValue(match.second)};
}

RubyValue builtinStringMatch(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const ek::string_view pattern = call.string(1);
    if (pattern == kWordAndNumber) return matchWordAndNumber(text);
    Range match;
    return matchesOf(text, pattern).next(match) ? stringValue(textIn(text, match)) : RubyValue();
}

RubyValue builtinStringGmatch(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const ek::string_view pattern = call.string(1);
    if (pattern.empty()) return RubyValue::makeArray();

    RubyValue::Array texts;
    Matches matches = matchesOf(text, pattern);
    for (Range match; matches.next(match);) {
        // Every match of a literal is the pattern itself, which need not be copied.
        RubyValue found = pattern == kDigitRun ? stringValue(textIn(text, match)) : call.args[1];
        if (!texts.try_push_back(ek::move(found))) failOutOfMemory("listing matches");
    }
    return texts;
}

RubyValue builtinStringGsub(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const ek::string_view pattern = call.string(1);
    const ek::string_view replacement = call.string(2);
    if (pattern.empty()) return call.args[0];

    TextBuilder result;
    size_t copied = 0;
    Matches matches =
        pattern == kOneDigit ? Matches{text, Matches::Kind::OneDigit} : matchesOf(text, pattern);
    for (Range match; matches.next(match);) {
        result.add(textIn(text, {copied, match.first}));
        result.add(replacement);
        copied = match.second;
    }
    result.add(text.substr(copied));
    return result.finish();
}

}  // namespace eskarn::ruby
