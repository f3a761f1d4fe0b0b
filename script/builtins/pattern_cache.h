// The patterns of find, match, gmatch and gsub, each compiled once.
//
//   re:TEXT       a regular expression (runtime/ek/regex.h)
//   /TEXT/FLAGS   the same, with the flags i and m
//   anything else a percent pattern (runtime/ek/percent_pattern.h)
#pragma once

#include "runtime/ek/regex.h"
#include "runtime/ek/shared_string.h"
#include "runtime/ek/unordered_map.h"

namespace eskarn::script {

using CompiledGsubPattern = ek::regex;

class PatternCache {
public:
    // Throws for an unknown flag. The result lasts until the next call.
    const CompiledGsubPattern& getCachedGsubPattern(const ek::shared_string& pattern);

private:
    // A script that makes its patterns from its data must not fill the memory with them.
    static constexpr size_t kCapacity = 4096;

    ek::unordered_map<ek::shared_string, CompiledGsubPattern> compiled_;
};

}  // namespace eskarn::script
