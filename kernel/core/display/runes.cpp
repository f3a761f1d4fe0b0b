// The spelling rules of rune display.
//
// Their order matters: each rule runs over the whole text and sees what the rules before it wrote, but never
// its own replacements.
#include "kernel/core/display/runes.h"

#include "runtime/base/memory.h"
#include "runtime/ek/string_view.h"
#include "runtime/ek/utility.h"

// Rewrites text by running a fixed table of replacements over it, one full pass for each rule.
// text_translate_for_output_n owns two buffers and calls apply_rule to copy from one to the other,
// swapping them after each pass. The result is handed to the caller and the other buffer is freed.
// Matching respects case, which is why the table spells out the variants of a pair.
uint32_t gTextDisplayMode;

namespace {

// `from` must not be empty, since apply_rule reads its first character. In the table, a hex escape
// followed by a letter from A to F, in either case, has to be split into two literals: C++ takes
// every hex digit after \x into the escape, so an unsplit \xA5A would be one number and not a rune
// and an A.
struct RuneRule {
    ek::string_view from;
    ek::string_view to;
};

// clang-format off
constexpr RuneRule kRuneTranslationRules[] = {
    // The letter x, and marks that are written by name.
    {"x", "X"},            {"X", "\x90"},         {"<eramark>", "\xB0"}, {"<oskeviamark>", "\xA9"},
    // A long vowel before l.
    {"eel", "\xA4l"},      {"eeL", "\xA4L"},      {"EEl", "\xA4l"},      {"EEL", "\xA4L"},
    {"eEl", "\xA4l"},      {"eEL", "\xA4L"},      {"Eel", "\xA4l"},      {"EeL", "\xA4L"},
    {"eal", "\xA4l"},      {"eaL", "\xA4L"},      {"EAl", "\xA4l"},      {"EAL", "\xA4L"},
    {"eAl", "\xA4l"},      {"eAL", "\xA4L"},      {"Eal", "\xA4l"},      {"EaL", "\xA4L"},
    // Silent k; qu; k before a vowel.
    {"KN", "N"},           {"kn", "n"},           {"Kn", "n"},           {"kN", "N"},
    {"QU", "KW"},          {"qu", "kw"},          {"Qw", "Kw"},          {"qW", "kW"},
    {"KA", "\xA5" "A"},    {"ka", "\xA5" "a"},    {"Ka", "\xA5" "a"},    {"kA", "\xA5" "A"},
    {"KE", "\xA5" "E"},    {"ke", "\xA5" "e"},    {"Ke", "\xA5" "e"},    {"kE", "\xA5" "E"},
    {"KI", "\xA5I"},       {"ki", "\xA5i"},       {"Ki", "\xA5i"},       {"kI", "\xA5I"},
    {"KO", "\xA5O"},       {"ko", "\xA5o"},       {"Ko", "\xA5o"},       {"kO", "\xA5O"},
    {"KU", "\xA5U"},       {"ku", "\xA5u"},       {"Ku", "\xA5u"},       {"kU", "\xA5U"},
    {"KW", "\xA5W"},       {"kw", "\xA5w"},       {"Kw", "\xA5w"},       {"kW", "\xA5W"},
    {"KY", "\xA5Y"},       {"ky", "\xA5\x9E"},    {"Ky", "\xA5\x9E"},    {"kY", "\xA5Y"},
    // Sounds that have a rune of their own.
    {"TH", "\x82"},        {"th", "\x82"},        {"Th", "\x82"},        {"tH", "\x82"},
    {"W", "\x87"},         {"w", "\x87"},         {"UU", "\x87"},        {"uu", "\x87"},
    {"Uu", "\x87"},        {"uU", "\x87"},
    {" I ", " \x8B\xA5 "}, {" i ", " \x86\xA5 "},
    {"ue", "\x8E"},        {"UE", "\x8E"},        {"Ue", "\x8E"},        {"uE", "\x8E"},
    {"ew", "\x8E"},        {"EW", "\x8E"},        {"Ew", "\x8E"},        {"eW", "\x8E"},
    {"NG", "\x98"},        {"ng", "\x98"},        {"Ng", "\x98"},        {"nG", "\x98"},
    {"OO", "\x99"},        {"oo", "\x99"},        {"Oo", "\x99"},        {"oO", "\x99"},
    {"AH", "\x9B"},        {"ah", "\xB9"},        {"Ah", "\x9B"},        {"aH", "\xB9"},
    {"EA", "\xA3"},        {"ea", "\x9D"},        {"Ea", "\xA3"},        {"eA", "\xA3"},
    {"GG", "\xA0"},        {"gg", "\xB4"},        {"Gg", "\xA0"},        {"gG", "\xA0"},
    {"ST", "\xB5"},        {"st", "\xA2"},        {"St", "\xB5"},        {"sT", "\xB5"},
    {"II", "\xB6"},        {"ii", "\xB6"},        {"Ii", "\xB6"},        {"iI", "\xB6"},
    {"CK", "C"},           {"ck", "c"},           {"Ck", "C"},           {"cK", "c"},
    {"Ll", "\xA7"},        {"lL", "\xB2"},
    // Single letters, and the blank.
    {"F", "\x80"},         {"f", "\x80"},
    {"UU", "\xA6"},        {"uU", "\xA6"},        {"Uu", "\xA6"},        {"uu", "\xA6"},
    {"U", "\x81"},         {"u", "\xB7"},         {"O", "\x83"},         {"o", "\x83"},
    {"R", "\x84"},         {"r", "\x84"},         {"C", "\x85"},         {"c", "\x85"},
    {"G", "\x86"},         {"g", "\x86"},         {"H", "\x89"},         {"h", "\x88"},
    {"N", "\x8A"},         {"n", "\x8A"},         {"I", "\x8B"},         {"i", "\x8B"},
    {"J", "\x8D"},         {"j", "\x8C"},         {"P", "\x8F"},         {"p", "\x8F"},
    {"S", "\x91"},         {"s", "\xB1"},         {"Z", "\x92"},         {"z", "\x92"},
    {"T", "\x93"},         {"t", "\x93"},         {"B", "\x94"},         {"b", "\x94"},
    {"E", "\x95"},         {"e", "\x95"},         {"M", "\x96"},         {"m", "\x96"},
    {"L", "\x97"},         {"l", "\x97"},         {"A", "\x9C"},         {"a", "\x9C"},
    {"D", "\x9A"},         {"d", "\xB3"},         {"K", "\x9F"},         {"k", "\x9F"},
    {"Q", "\xA1"},         {"q", "\xA1"},         {"V", "\x81"},         {"v", "\x81"},
    {"Y", "\xB7"},         {"y", "\xB8"},         {" ", "\xA8"},
};
// clang-format on

// The only rules that lengthen the text add one rune to a lone "I" or "i", at most once for each of them.
constexpr size_t kMaxGrowthFactor = 2;

// Copies the text to `out`, replacing matches from left to right, and returns the new length.
// `out` must be a different buffer with room for the growth, because a longer replacement written
// in place would overwrite text not yet read. No NUL is added, and NULs in the text are copied
// like any other byte.
size_t apply_rule(const RuneRule& rule, const char* text, size_t length, char* out) {
    size_t written = 0;
    for (size_t at = 0; at < length;) {
        // The first character is compared to skip most positions cheaply. The size check must come
        // before memcmp, which would otherwise read past the end of the text; `length - at` cannot
        // wrap, as `at` is below `length`.
        const bool matches = text[at] == rule.from[0] && rule.from.size() <= length - at &&
                             memcmp(text + at, rule.from.data(), rule.from.size()) == 0;
        if (matches) {
            for (char rune : rule.to) out[written++] = rune;
            at += rule.from.size();
        } else {
            out[written++] = text[at++];
        }
    }
    return written;
}

}  // namespace

bool text_translate_for_output_n(const char* text, size_t length, char** out_text, size_t* out_length) {
    // The length limit keeps the buffer size below from overflowing. On any failure the outputs
    // are left untouched, and console_push_line_internal relies on that to log the original text
    // with its original length.
    if (!out_text || !out_length || (!text && length != 0) || length >= SIZE_MAX / kMaxGrowthFactor)
        return false;

    const size_t size = length * kMaxGrowthFactor + 1;
    char* result = static_cast<char*>(malloc(size));
    char* scratch = static_cast<char*>(malloc(size));
    if (!result || !scratch) {
        // Either allocation may have succeeded alone; free accepts the null one.
        free(result);
        free(scratch);
        return false;
    }
    // Longer spellings must stand before the letters in them. In "king", "ki" first becomes 0xA5
    // and i, then "ng" becomes 0x98, and last i becomes 0x8B, giving A5 8B 98; with the rule for n
    // earlier, "ng" would never match. Likewise "queen" turns into "kween" before the k and w
    // rules see it.
    for (const RuneRule& rule : kRuneTranslationRules) {
        length = apply_rule(rule, text, length, scratch);
        // After the swap `result` holds the newest text and `scratch` is free to be overwritten.
        // The caller's text is read in the first pass only and is never written to.
        ek::swap(result, scratch);
        text = result;
    }
    free(scratch);
    result[length] = '\0';
    *out_text = result;
    *out_length = length;
    return true;
}
