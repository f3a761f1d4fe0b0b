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
using Ranges = ek::vector<Range>;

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

Ranges digitRuns(ek::string_view text) {
    Ranges runs;
    for (Range run = nextRun(text, 0, isdigit); run.first < text.size();
         run = nextRun(text, run.second, isdigit)) {
        runs.push_back(run);
    }
    return runs;
}

Ranges singleDigits(ek::string_view text) {
    Ranges digits;
    for (const Range& run : digitRuns(text)) {
        for (size_t offset = run.first; offset < run.second; ++offset) digits.push_back({offset, offset + 1});
    }
    return digits;
}

// Matches do not overlap. The empty pattern, which would match for ever at one place, has none.
Ranges allMatches(ek::string_view text, ek::string_view pattern) {
    if (pattern == kDigitRun) return digitRuns(text);
    Ranges matches;
    if (pattern.empty()) return matches;
    for (size_t at = text.find(pattern); at != kNotFound; at = text.find(pattern, at + pattern.size())) {
        matches.push_back({at, at + pattern.size()});
    }
    return matches;
}

bool findFirst(ek::string_view text, ek::string_view pattern, Range& match) {
    if (pattern == kDigitRun) {
        match = nextRun(text, 0, isdigit);
        return match.first < text.size();
    }
    const size_t at = text.find(pattern);
    match = {at, at + pattern.size()};
    return at != kNotFound;
}

// The first "letters-digits" in the text, as its two runs.
RubyValue matchWordAndNumber(ek::string_view text) {
    for (Range word = nextRun(text, 0, isalpha); word.second + 1 < text.size();
         word = nextRun(text, word.second, isalpha)) {
        if (text[word.second] == '-' && isdigit(static_cast<unsigned char>(text[word.second + 1]))) {
            return RubyValue::Array{textIn(text, word), textIn(text, nextRun(text, word.second, isdigit))};
        }
    }
    return nullptr;
}

}  // namespace

RubyValue builtinStringFind(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    Range match;
    if (!findFirst(text, call.string(1), match)) return nullptr;
    return RubyValue::Array{countValue(match.first + 1), countValue(match.second)};
}

RubyValue builtinStringMatch(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const ek::string_view pattern = call.string(1);
    if (pattern == kWordAndNumber) return matchWordAndNumber(text);
    Range match;
    return findFirst(text, pattern, match) ? RubyValue(textIn(text, match)) : RubyValue();
}

RubyValue builtinStringGmatch(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    RubyValue::Array texts;
    for (const Range& match : allMatches(text, call.string(1))) texts.emplace_back(textIn(text, match));
    return texts;
}

RubyValue builtinStringGsub(const BuiltinCall& call) {
    const ek::string_view text = call.string(0);
    const ek::string_view pattern = call.string(1);
    const ek::string_view replacement = call.string(2);
    TextBuilder result;
    size_t copied = 0;
    for (const Range& match : pattern == kOneDigit ? singleDigits(text) : allMatches(text, pattern)) {
        result.add(textIn(text, {copied, match.first}));
        result.add(replacement);
        copied = match.second;
    }
    result.add(text.substr(copied));
    return result.finish();
}

}  // namespace eskarn::ruby
