// Translates the scripting languages' patterns ("%a+%-(%d*)") into the notation of ek::regex.
//
// '%' and a letter name a class, '%' and any other byte that byte itself, and '-' is the shortest run.
// The languages agree on that much; a dialect holds the rest.
#pragma once

#include "runtime/ek/string.h"
#include "runtime/ek/string_view.h"

namespace ek {

struct PercentDialect {
    // The letters that name a class, out of "adlpsuwx" and their capitals. Others stand for themselves.
    string_view classes;
    string_view classes_in_sets;
    // Whether "[^x]" excludes x, or holds a caret and an x.
    bool caret_negates_set;
    // Whether the bytes after a '[' that is never closed are translated as items, or as members of a set.
    bool unclosed_bracket_is_literal;
};

string translate_percent_pattern(string_view pattern, const PercentDialect& dialect);

}  // namespace ek
