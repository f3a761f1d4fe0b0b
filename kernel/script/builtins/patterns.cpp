// Searching and replacing in strings.
//
// The kernel has no pattern engine. A pattern is literal text, except for three fixed forms, and each builtin
// knows only some of those.
#include "kernel/script/builtins/families.h"
#include "kernel/script/table.h"
#include "kernel/script/text.h"
#include "runtime/base/ctype.h"

namespace {

// Searching runs through small finder functions of one signature, which take a text, a pattern and
// a starting offset and fill in the byte range of the first match. `string.match` and
// `string.gmatch` choose theirs with `finder_for_matching`, `gsub` with `finder_for_replacing`,
// and `string.find` makes its own choice, so a pattern that is special to one builtin can be plain
// text to another. `string.find` and `string.match` look once, while the other two repeat the
// search from where the last match ended. A search that finds nothing is no error: the builtin
// still returns true.
constexpr ek::string_view kDigitRun = "%d+";
constexpr ek::string_view kLettersDashDigits = "(%a+)%-(%d+)";

// Byte offsets from 0, with `end` one past the last byte, so equal offsets mean an empty match.
// They count only after a finder has returned true, since a failed search may leave other values
// here.
struct Match {
    size_t start;
    size_t end;
};

// Each finds the first match at or after `from`, which may lie past the end of the text.
using Finder = bool(ek::string_view text, ek::string_view pattern, size_t from, Match& match);

// Gives back `at` itself when no digit stands there, which is how a caller notices an empty run.
size_t skip_digits(ek::string_view text, size_t at) {
    while (at < text.size() && isdigit(text[at])) ++at;
    return at;
}

bool find_literal(ek::string_view text, ek::string_view pattern, size_t from, Match& match) {
    match.start = text.find(pattern, from);
    match.end = match.start + pattern.size();
    return match.start != ek::string_view::npos;
}

bool es_find_digit_run(ek::string_view text, ek::string_view, size_t from, Match& match) {
    while (from < text.size() && !isdigit(text[from])) ++from;
    // In "ab12c" from 0 the scan stops at 2 and the match is {2, 4}.
    match = {from, skip_digits(text, from)};
    return from < text.size();
}

bool es_find_alpha_dash_digits_match(ek::string_view text, ek::string_view, size_t from, Match& match) {
    // `word` is where the current run of letters began. Any other byte that does not complete a
    // match moves it to just behind that byte.
    size_t word = from;
    for (size_t at = from; at < text.size(); ++at) {
        if (isalpha(text[at])) continue;
        if (at > word && text[at] == '-') {
            match = {word, skip_digits(text, at + 1)};
            // At least one digit must follow the dash. In "a-b-12" the first dash has none, so
            // `word` moves to 2 and the second dash gives {2, 6}.
            if (match.end > at + 1) return true;
        }
        word = at + 1;
    }
    return false;
}

// "/one|two/": the earliest place wins, and there the alternative listed first.
bool find_alternative(ek::string_view text, ek::string_view pattern, size_t from, Match& match) {
    // Drops the two slashes. The caller must have checked that there are two, or the subtraction
    // would wrap around.
    const ek::string_view list = pattern.substr(1, pattern.size() - 2);
    // The end of the text counts as a place too, because an empty alternative can match there.
    for (; from <= text.size(); ++from) {
        // `at` may equal the size of the list, so that the empty alternative after a final bar is
        // tried as well. For "one|two" it takes the values 0 and 4, and 8 ends the loop.
        for (size_t at = 0; at <= list.size();) {
            const ek::string_view alternative = list.substr(at, list.find('|', at) - at);
            match = {from, from + alternative.size()};
            if (text.substr(from).starts_with(alternative)) return true;
            at += alternative.size() + 1;
        }
    }
    return false;
}

Finder* finder_for_matching(ek::string_view pattern) {
    return pattern == kDigitRun            ? es_find_digit_run
           : pattern == kLettersDashDigits ? es_find_alpha_dash_digits_match
                                           : find_literal;
}

Finder* finder_for_replacing(ek::string_view pattern) {
    // A lone "/" both starts and ends with a slash, so the size check keeps it literal.
    if (pattern.size() > 1 && pattern.starts_with('/') && pattern.ends_with('/')) return find_alternative;
    return pattern == kDigitRun ? es_find_digit_run : find_literal;
}

ek::string_view text_of(ek::string_view text, const Match& match) {
    return text.substr(match.start, match.end - match.start);
}

// The matched text, or the two captures of the one pattern that has any.
bool make_captures(ek::string_view pattern, ek::string_view matched, EsValue& out) {
    if (pattern != kLettersDashDigits) return es_make_string(out, matched);
    // The letters cannot contain a dash, so the first one is the separator: "abc-12" gives "abc"
    // and "12".
    const size_t dash = matched.find('-');
    EsValue letters, digits;
    return es_make_string(letters, matched.substr(0, dash)) &&
           es_make_string(digits, matched.substr(dash + 1)) && es_make_value_pair(out, letters, digits);
}

// A table replaces the matches that are among its keys and leaves the others.
void append_replacement(EsStringBuilder& out, const EsValue& replacement, ek::string_view matched) {
    const EsValue* value = replacement.is_table() ? replacement.table().find(EsKey(matched)) : &replacement;
    // A key that is absent and a key whose value is nil both keep the matched text.
    if (value && !value->is_nil()) {
        out.append_text_form(*value);
    } else {
        out.append(matched);
    }
}

bool has_text_and_pattern(const EsCall& call, size_t most_arguments) {
    return call.argc() <= most_arguments && call.has_string(0) && call.has_string(1);
}

// There is no counting from the end here.
bool expect_search_start(const EsCall& call, size_t& from) {
    int32_t position = 1;
    if (!es_optional_int_arg(call, 2, position, EsIntReading::Position)) return false;
    // Positions count from 1 and offsets from 0. Zero and negative positions are raised to 1, so
    // -3 searches from offset 0.
    from = static_cast<size_t>(ek::max(position, 1) - 1);
    return true;
}

}  // namespace

bool es_builtin_gsub(EsCall& call) {
    if (call.argc() != 3) return call.fail("gsub expects 3 arguments");
    if (!has_text_and_pattern(call, 3)) return call.fail("gsub expects string, pattern, replacement");
    if (!call.has_string(2) && !call.args[2].is_table())
        return call.fail("gsub replacement must be a string or table");
    const ek::string_view text = call.args[0].text(), pattern = call.args[1].text();
    // Refused outright, as the text would otherwise be searched for literally.
    if (pattern.starts_with("re:"))
        return call.fail("regex gsub patterns are not supported in the bundled runtime");

    Finder* find = finder_for_replacing(pattern);
    EsStringBuilder result;
    // Everything before `copied` is already in the result. For "a1b22" with "%d+" and "#", the
    // matches {1, 2} and {3, 5} add "a", "#", "b" and "#", and `copied` ends at 5.
    size_t copied = 0;
    Match match;
    // After an empty match the search moves on by one byte.
    for (size_t from = 0; find(text, pattern, from, match); from = ek::max(match.end, match.start + 1)) {
        result.append(text_of(text, {copied, match.start}));
        append_replacement(result, call.args[2], text_of(text, match));
        copied = match.end;
    }
    result.append(text.substr(copied));
    // The appends above go unchecked; a failure among them shows here.
    return result.take(call.result) || call.out_of_memory("running gsub");
}

bool es_builtin_string_find(EsCall& call) {
    if (!has_text_and_pattern(call, 4))
        return call.fail("string.find expects string, pattern[, init[, plain]]");
    size_t from;
    if (!expect_search_start(call, from)) return false;
    const ek::string_view pattern = call.args[1].text();
    // The digit run is the one special form here, and a truthy fourth argument makes even that
    // literal.
    const bool is_plain = pattern != kDigitRun || es_value_truthy(es_value_at(call.args, 3));

    Match match;
    if (!(is_plain ? find_literal : es_find_digit_run)(call.args[0].text(), pattern, from, match))
        return true;
    // Only the start is shifted. An end that is exclusive from 0 is the same number as one that is
    // inclusive from 1, so {1, 3} becomes 2 and 3.
    return es_make_value_pair(call.result, es_make_count(match.start + 1), es_make_count(match.end)) ||
           call.out_of_memory("matching string");
}

bool es_builtin_string_match(EsCall& call) {
    if (!has_text_and_pattern(call, 3)) return call.fail("string.match expects string, pattern[, init]");
    size_t from;
    if (!expect_search_start(call, from)) return false;
    const ek::string_view text = call.args[0].text(), pattern = call.args[1].text();

    Match match;
    if (!finder_for_matching(pattern)(text, pattern, from, match)) return true;
    return make_captures(pattern, text_of(text, match), call.result) || call.out_of_memory("matching string");
}

bool es_builtin_string_gmatch(EsCall& call) {
    if (!has_text_and_pattern(call, 2)) return call.fail("string.gmatch expects string, pattern");
    const ek::string_view text = call.args[0].text(), pattern = call.args[1].text();
    if (!es_make_array(call.result)) return call.out_of_memory("running gmatch");
    // An empty match would never move the loop below forward, since it resumes at `match.end`. The
    // array is made first, so the script gets an empty one.
    if (pattern.empty()) return true;

    Finder* find = finder_for_matching(pattern);
    // `match` is both result and cursor. The finder takes its start by value, so writing the new
    // match does not disturb the search.
    for (Match match = {}; find(text, pattern, match.end, match);) {
        EsValue captures;
        if (!make_captures(pattern, text_of(text, match), captures) ||
            !es_array_push_copy(call.result.array(), captures)) {
            return call.out_of_memory("running gmatch");
        }
    }
    return true;
}
