// The translation of percent patterns: one pass, left to right.
#include "runtime/ek/percent_pattern.h"

#include "runtime/ek/exception.h"

namespace ek {
namespace {

struct PatternClass {
    char letter;
    const char* members;
};

// Complements are spelled out as members, so that they can share a set with others. Ranges compare
// signed bytes: the lowest byte is 0x80 and the highest 0x7F.
constexpr PatternClass kClasses[] = {
    {'a', "A-Za-z"},
    {'A', "\x80-@\\[-`{-\x7F"},
    {'d', "\\d"},
    {'D', "\\D"},
    {'l', "a-z"},
    {'L', "\x80-`{-\x7F"},
    {'p', "!-/:-@\\[-`{-~"},
    {'P', "\x80- 0-9A-Za-z\x7F-\x7F"},
    {'s', "\\s"},
    {'S', "\\S"},
    {'u', "A-Z"},
    {'U', "\x80-@\\[-\x7F"},
    {'w', "\\w"},
    {'W', "\\W"},
    {'x', "A-Fa-f0-9"},
    {'X', "\x80-/:-@G-`g-\x7F"},
};

const char* class_members(char letter, string_view known_letters) {
    if (!known_letters.contains(letter)) return nullptr;
    for (const PatternClass& entry : kClasses) {
        if (entry.letter == letter) return entry.members;
    }
    return nullptr;
}

// Appends the notation that matches exactly this byte.
void escapeRegexLiteralChar(string& out, char byte) {
    if (string_view("$()*+.?[\\]^{|}").contains(byte)) out.push_back('\\');
    out.push_back(byte);
}

// The position of the ']' that ends the set opened at `at`, or the pattern's size.
size_t set_end(string_view pattern, size_t at) {
    for (++at; at < pattern.size(); at += pattern[at] == '%' ? 2 : 1) {
        if (pattern[at] == ']') return at;
    }
    return pattern.size();
}

void append_escape(string& out, char byte, const PercentDialect& dialect) {
    const char* members = class_members(byte, dialect.classes);
    if (members == nullptr) return escapeRegexLiteralChar(out, byte);
    out.push_back('[');
    out.append(members);
    out.push_back(']');
}

void append_escape_in_set(string& out, char byte, const PercentDialect& dialect) {
    if (const char* members = class_members(byte, dialect.classes_in_sets)) {
        out.append(members);
    } else {
        if (byte == '-') out.push_back('\\');
        escapeRegexLiteralChar(out, byte);
    }
}

void append_members(string& out, string_view members, const PercentDialect& dialect) {
    for (size_t at = 0; at < members.size(); ++at) {
        const char byte = members[at];
        if (byte == '%' && at + 1 < members.size()) {
            append_escape_in_set(out, members[++at], dialect);
            continue;
        }
        const bool negates = byte == '^' && at == 0 && dialect.caret_negates_set;
        if (byte == '\\' || (byte == '^' && !negates)) out.push_back('\\');
        out.push_back(byte);
    }
}

// Returns the position of the last byte that was used.
size_t append_set(string& out, string_view pattern, size_t at, const PercentDialect& dialect) {
    const size_t end = set_end(pattern, at);
    const bool closed = end < pattern.size();
    if (!closed && dialect.unclosed_bracket_is_literal) {
        escapeRegexLiteralChar(out, '[');
        return at;
    }
    out.push_back('[');
    append_members(out, pattern.substr(at + 1, end - at - 1), dialect);
    if (closed) out.push_back(']');
    return end;
}

}  // namespace

string translate_percent_pattern(string_view pattern, const PercentDialect& dialect) {
    string out;
    if (!out.try_reserve(2 * pattern.size()))
        throw runtime_error("out of memory while translating a pattern");
    for (size_t at = 0; at < pattern.size(); ++at) {
        const char byte = pattern[at];
        if (byte == '%' && at + 1 < pattern.size()) {
            append_escape(out, pattern[++at], dialect);
        } else if (byte == '[') {
            at = append_set(out, pattern, at, dialect);
        } else if (byte == '-') {
            out.append("*?");
        } else if (string_view("$()*+.?^").contains(byte)) {
            out.push_back(byte);
        } else {
            escapeRegexLiteralChar(out, byte);
        }
    }
    return out;
}

}  // namespace ek
