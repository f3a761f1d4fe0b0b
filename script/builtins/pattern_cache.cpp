// Tells the three forms of pattern apart and compiles them.
#include "script/builtins/pattern_cache.h"

#include "runtime/base/ctype.h"
#include "runtime/ek/percent_pattern.h"
#include "script/core/errors.h"

namespace eskarn::script {
namespace {

constexpr ek::string_view kRegexPrefix = "re:";
constexpr ek::string_view kClassLetters = "adlpsuwxADLPSUWX";
constexpr ek::PercentDialect kDialect = {
    .classes = kClassLetters,
    .classes_in_sets = kClassLetters,
    .caret_negates_set = false,
    .unclosed_bracket_is_literal = false,
};

// The last unescaped slash, when the pattern begins with another and only letters follow it. Else 0.
size_t closingSlash(ek::string_view pattern) {
    if (!pattern.starts_with('/')) return 0;
    size_t closing = 0;
    for (size_t at = 1; at < pattern.size(); at += pattern[at] == '\\' ? 2 : 1) {
        if (pattern[at] == '/') closing = at;
    }
    for (const char flag : pattern.substr(closing + 1)) {
        if (!isalpha(flag)) return 0;
    }
    return closing;
}

// The flag m asks that '.' match a line feed too, which it always does.
uint32_t parseFlags(ek::string_view letters) {
    for (const char letter : letters) {
        if (letter != 'i' && letter != 'm')
            fail("gsub: unsupported regex flag '", letter + ek::string_view("' (supported: i, m)"));
    }
    return letters.contains('i') ? ek::regex::icase : 0;
}

CompiledGsubPattern compile(ek::string_view pattern) {
    if (pattern.starts_with(kRegexPrefix)) return ek::regex(pattern.substr(kRegexPrefix.size()));
    if (const size_t closing = closingSlash(pattern)) {
        return ek::regex(pattern.substr(1, closing - 1), parseFlags(pattern.substr(closing + 1)));
    }
    return ek::regex(ek::translate_percent_pattern(pattern, kDialect));
}

}  // namespace

const CompiledGsubPattern& PatternCache::getCachedGsubPattern(const ek::shared_string& pattern) {
    if (const CompiledGsubPattern* known = compiled_.get(pattern)) return *known;
    if (compiled_.size() == kCapacity) compiled_.clear();
    return compiled_.emplace(pattern, compile(pattern)).first->second;
}

}  // namespace eskarn::script
