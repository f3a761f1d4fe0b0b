// The pattern dialect of EskarnLua, and the one search behind find, match, gmatch and gsub.

#include "lua/library/patterns.h"

#include "lua/values/errors.h"
#include "runtime/ek/percent_pattern.h"

namespace eskarn::lua {
namespace {

ek::string translateLuaPatternToRegex(ek::string_view pattern) {
    return ek::translate_percent_pattern(pattern, {.classes = "aAdDsSwW",
                                                   .classes_in_sets = "adsSwW",
                                                   .caret_negates_set = true,
                                                   .unclosed_bracket_is_literal = true});
}

}  // namespace

// Compiling a long pattern can run out of memory, and so it happens before the map takes the result: nothing
// may throw inside the map.
const ek::regex& PatternCache::compile(ek::string_view pattern) {
    if (const ek::regex* known = compiled.get(pattern)) return *known;
    ek::regex fresh(translateLuaPatternToRegex(pattern));
    if (compiled.size() == kCapacity) compiled.clear();
    return compiled.emplace(pattern, ek::move(fresh)).first->second;
}

bool findPattern(ek::string_view subject, const ek::regex& pattern, size_t start, PatternMatch& match) {
    ek::cmatch found;
    if (start > subject.size() || !ek::regex_search(subject.substr(start), found, pattern)) return false;

    match.start = start + found.position();
    match.text = found[0].view();
    match.captures.clear();
    if (!match.captures.try_reserve(found.size() - 1)) failOutOfMemory(kCollectingValues);
    for (size_t i = 1; i < found.size(); ++i) match.captures.push_back(found[i].view());
    return true;
}

bool findPlainText(ek::string_view subject, ek::string_view text, size_t start, PatternMatch& match) {
    match.start = start > subject.size() ? ek::string::npos : subject.find(text, start);
    match.text = text;
    return match.start != ek::string::npos;
}

}  // namespace eskarn::lua
