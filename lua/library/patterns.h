// Searching with patterns, which are translated into the notation of the runtime's regular expressions.
#pragma once

#include "runtime/ek/regex.h"
#include "runtime/ek/unordered_map.h"

namespace eskarn::lua {

// Scripts use the same few patterns over and over, and compiling one costs more than most searches.
class PatternCache {
public:
    // The result is valid until the next call.
    const ek::regex& compile(ek::string_view pattern);

private:
    static constexpr size_t kCapacity = 32;
    ek::unordered_map<ek::string, ek::regex> compiled;
};

// Its texts are views, valid for as long as the strings that were searched.
struct PatternMatch {
    size_t end() const { return start + text.size(); }

    size_t start = 0;
    ek::string_view text;
    ek::vector<ek::string_view> captures;
};

// Both look for the first match at or after the offset `start`, which is also where "^" anchors.
bool findPattern(ek::string_view subject, const ek::regex& pattern, size_t start, PatternMatch& match);
bool findPlainText(ek::string_view subject, ek::string_view text, size_t start, PatternMatch& match);

}  // namespace eskarn::lua
