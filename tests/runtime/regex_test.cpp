// The regular-expression engine and the translation of percent patterns into it.
#include "runtime/ek/regex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "runtime/ek/exception.h"
#include "runtime/ek/percent_pattern.h"
#include "tests/host/checked_heap.h"

namespace {

ek::string_view view(const std::string& text) {
    return ek::string_view(text.data(), text.size());
}

// "position:whole,capture,capture" for every match, joined by blanks.
std::string matches(const ek::regex& expression, const std::string& text, bool all = false) {
    std::string found;
    const char* first = text.data();
    for (ek::sregex_iterator it(first, first + text.size(), expression), end; it != end; ++it) {
        found += (found.empty() ? "" : " ") + std::to_string((*it)[0].first - first);
        for (size_t i = 0; i < it->size(); ++i) {
            found += (i == 0 ? ":" : ",") + std::string((*it)[i].first, (*it)[i].second);
        }
        if (!all) break;
    }
    return found;
}

struct Case {
    const char* pattern;
    const char* text;
    const char* expected;
};

TEST(Regex, FindsTheLeftmostMatch) {
    const Case cases[] = {
        {"^ab", "xab", ""},
        {"ab$", "abab", "2:ab"},
        {"a$b^", "a$b^", "0:a$b^"},
        {"a\\$", "a$", "0:a$"},
        {"a\\.\\", "ab a.\\", "3:a.\\"},
        {"[c-a]+", "xabc", "1:abc"},
        {"[^0-9]", "5x", "1:x"},
        {"[]", "]", ""},
        {"[^]", "q", "0:q"},
        {"[a", "a[a", "1:[a"},
        {"[a-]+", "b-a", "1:-a"},
        {"[\\]-\\^]+", "[]^", "1:]^"},
        {"[\xF0-\x05]+", "a\xFF\x01", "1:\xFF\x01"},
        {"\\d+\\s\\w+", "x12\t_a9-", "1:12\t_a9"},
        {"[\\d_-\\s]+", "a1_- b", "1:1_- "},
        {"\\D\\S\\W", "1a2-", "1:a2-"},
        {"ba*", "b", "0:b"},
        {"a*", "aaa", "0:aaa"},
        {"ab?", "ab", "0:ab"},
        {"a?ab", "ab", "0:ab"},
        {"a+a", "ba", ""},
        {"<.*?>", "<a><b>", "0:<a>"},
        {"<.*>", "<a><b>", "0:<a><b>"},
        {"*a+?", "*aa?", "0:*aa?"},
        {"(a(b*))(c)()", "xabbc", "1:abbc,abb,bb,c,"},
        {"(\\w*)(\\d)", "ab123", "0:ab123,ab12,3"},
        {"^\\s*(.*?)\\s*$", "  a b ", "0:  a b ,a b"},
        {"((a)", "(a", "0:(a,a"},
        {"(a))+", "a))", "0:a)),a"},
        {"(a)+|{", "aa+|{", "1:a+|{,a"},
        {"([)])", ")", "0:),)"},
    };
    for (const Case& c : cases) EXPECT_EQ(matches(ek::regex(c.pattern), c.text), c.expected) << c.pattern;
}

TEST(Regex, IgnoresCaseOnRequest) {
    const Case cases[] = {
        {"HeLLo", "hEllO", "0:hEllO"},
        {"[A-C]+", "xaB", "1:aB"},
        {"[^a]", "Aab", "2:b"},
        {"\\D", "1d", "1:d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches(ek::regex(c.pattern, ek::regex::icase), c.text), c.expected) << c.pattern;
    }
}

TEST(Regex, IteratesOverEmptyAndAnchoredMatches) {
    const Case cases[] = {
        {"a", "banana", "1:a 3:a 5:a"}, {"x*", "ab", "0: 1: 2:"},
        {"b*", "abc", "0: 1:b 2: 3:"},  {"$", "abc", "3:"},
        {"^a", "aab", "0:a 1:a"},       {"", "", "0:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches(ek::regex(c.pattern), c.text, true), c.expected) << c.pattern;
}

TEST(Regex, AFailedSearchEmptiesItsResults) {
    const ek::regex expression("(b)");
    ek::cmatch match;
    ek::regex_match_result place;
    ASSERT_TRUE(ek::regex_search("ab", match, expression));
    EXPECT_TRUE(match.str(1) == "b" && match.str(2).empty());
    EXPECT_TRUE(ek::regex_search("ab", expression, &place) && place.position == 1 && place.length == 1);

    EXPECT_FALSE(ek::regex_search("a", match, expression));
    EXPECT_TRUE(match.empty());
    EXPECT_FALSE(ek::regex_search("a", expression, &place) || place.matched);
}

// Recursion would overrun the stack here, and retrying every start would take hours.
TEST(Regex, CopesWithLongTextsAndLongPatterns) {
    const std::string text(2'000'000, 'a');
    for (const char* pattern : {"\\w+=", "(.*?)b", "a*b"}) EXPECT_EQ(matches(ek::regex(pattern), text), "");

    ek::regex_match_result place;
    EXPECT_TRUE(ek::regex_search(view(text), ek::regex(view(text.substr(0, 300'000) + ".*?$")), &place));
    EXPECT_EQ(place.length, text.size());
}

// Each of these has 2^60 ways to share out the text.
TEST(Regex, TriesNoStepTwiceAtOnePlace) {
    std::string optional;
    for (int i = 0; i < 60; ++i) optional += "a?";
    const std::string text(60, 'a');
    EXPECT_EQ(matches(ek::regex(view(optional + "b")), text), "");
    EXPECT_EQ(matches(ek::regex(view("(" + optional + ")(" + text + ")")), text + "a"),
              "0:" + text + "a,a," + text);
}

// A pattern decides how many captures a match has, so memory may run out for them as for its steps.
TEST(Regex, RunningOutOfMemoryForTheCapturesIsAnError) {
    std::string captures;
    for (int i = 0; i < 1000; ++i) captures += "()";
    const ek::regex expression(view(captures));
    ek::cmatch match;
    const host::AllocationLimit limit(1000, /*granted=*/1);  // the steps' trials, but not the captures
    try {
        ek::regex_search("", match, expression);
        ADD_FAILURE() << "the search found room for its captures";
    } catch (const ek::runtime_error& error) {
        EXPECT_STREQ(error.what(), "out of memory while matching a pattern");
    }
    EXPECT_TRUE(match.empty());
}

// A copy is as long as the pattern, and so fails like compiling when memory is short; the original stays.
TEST(Regex, RunningOutOfMemoryForACopyIsAnError) {
    const ek::regex expression(view(std::string(1000, 'a') + "(b)"));
    try {
        const host::AllocationLimit limit(1000);
        const ek::regex copy(expression);
        ADD_FAILURE() << "the copy found room";
    } catch (const ek::runtime_error& error) {
        EXPECT_STREQ(error.what(), "out of memory while copying a pattern");
    }
    const std::string text = std::string(1000, 'a') + "b";
    ek::cmatch match;
    ASSERT_TRUE(ek::regex_search(view(text), match, expression));
    EXPECT_TRUE(match.str(1) == "b");
}

constexpr ek::PercentDialect kWide = {"adlpsuwxADLPSUWX", "adlpsuwxADLPSUWX", false, false};
constexpr ek::PercentDialect kNarrow = {"adA", "ad", true, true};

TEST(PercentPattern, ClassesHoldTheSameBytesInsideAndOutsideSets) {
    const std::pair<char, int (*)(int)> classes[] = {
        {'a', std::isalpha},  {'d', std::isdigit},
        {'l', std::islower},  {'p', std::ispunct},
        {'s', std::isspace},  {'u', std::isupper},
        {'x', std::isxdigit}, {'w', [](int byte) -> int { return std::isalnum(byte) || byte == '_'; }},
    };
    for (const auto& [letter, has] : classes) {
        for (const bool complement : {false, true}) {
            const std::string item = {'%', static_cast<char>(complement ? std::toupper(letter) : letter)};
            const ek::regex alone(ek::translate_percent_pattern(view(item), kWide));
            const ek::regex shared(ek::translate_percent_pattern(view("[_" + item + "5]"), kWide));
            for (int byte = 0; byte < 256; ++byte) {
                const std::string text(1, static_cast<char>(byte));
                const bool member = (has(byte) != 0) != complement;
                EXPECT_EQ(ek::regex_search(view(text), alone), member) << item << byte;
                EXPECT_EQ(ek::regex_search(view(text), shared), member || byte == '_' || byte == '5')
                    << item << byte;
            }
        }
    }
}

TEST(PercentPattern, DialectsDifferOnlyWhereTheyShould) {
    const struct {
        const char* pattern;
        const char* wide;
        const char* narrow;
    } cases[] = {
        {"a-b%.%%%-%z%", "a*?b\\.%-z%", "a*?b\\.%-z%"},
        {"^(x]{|}\\)$", "^(x\\]\\{\\|\\}\\\\)$", "^(x\\]\\{\\|\\}\\\\)$"},
        {"[%]a%-z%^\\]", "[\\]a\\-z\\^\\\\]", "[\\]a\\-z\\^\\\\]"},
        {"[^x]", "[\\^x]", "[^x]"},
        {"%u[%D]", "[A-Z][\\D]", "u[D]"},
        {"[a-", "[a-", "\\[a*?"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(ek::translate_percent_pattern(c.pattern, kWide).c_str(), c.wide);
        EXPECT_STREQ(ek::translate_percent_pattern(c.pattern, kNarrow).c_str(), c.narrow);
    }
}

}  // namespace
