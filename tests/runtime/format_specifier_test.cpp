// The one-specifier formatter, against the host's snprintf.
#include "runtime/base/format_specifier.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

template <class Value>
void expect_like_the_host(const std::string& specifier, Value value) {
    char expected[5000];
    const int length = std::snprintf(expected, sizeof expected, specifier.c_str(), value);
    ek::string out = "kept";
    ASSERT_EQ(ek::format_specifier(out, specifier.c_str(), value), length) << specifier << " of " << value;
    ASSERT_EQ(std::string(out.data(), out.size()), "kept" + std::string(expected, length)) << specifier;
}

template <class Value>
void expect_every_shape(const std::string& conversions, std::initializer_list<Value> values) {
    for (const char* flags : {"", "-", "+", " ", "#", "0", "+ 0", "-0", "#0"}) {
        for (const char* size : {"", "1", "12", ".", ".1", ".3", "12.5", ".17"}) {
            for (const char conversion : conversions) {
                for (Value value : values)
                    expect_like_the_host("%" + (flags + (size + std::string{conversion})), value);
            }
        }
    }
}

TEST(FormatSpecifier, FollowsTheStandardRules) {
    expect_every_shape<int32_t>("diouxXc", {0, 1, -1, 65, 255, -4096, INT32_MAX, INT32_MIN});
    expect_every_shape<const char*>("s", {"", "ab", "longer than any width"});
    expect_every_shape<double>(
        "eEfFgG", {0.0, -0.0, 0.5, 1.5, 2.5, -0.125, 0.05, 0.7, 9.9996, 100000, 1e6, 1e-4, 9.5e-5,
                   123456789.0, 1e100, HUGE_VAL, -HUGE_VAL, std::nan("")});
}

TEST(FormatSpecifier, WritesExactDigitsOverTheWholeRange) {
    for (const double value : {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0)}) {
        for (const char* specifier : {"%.4096f", "%.800e", "%.800g", "%f"})
            expect_like_the_host(specifier, value);
    }
    std::mt19937_64 random(1);
    for (int i = 0; i < 3000; ++i) {
        const std::string specifier = "%." + std::to_string(random() % 25) + "efg"[i % 3];
        expect_like_the_host(specifier, std::bit_cast<double>(random()));
        expect_like_the_host(specifier, static_cast<double>(random() % 2'000'000) / 1024);
    }
}

TEST(FormatSpecifier, IgnoresLengthLettersAndRefusesWhatItCannotDo) {
    ek::string out;
    for (const char* bad :
         {"", "%", "d", "%5", "%*d", "%5-d", "%dx", "%f", "%4097d", "%.4097d", "%99999999999d"}) {
        EXPECT_LT(ek::format_specifier(out, bad, 1), 0) << bad;
    }
    EXPECT_EQ(ek::format_specifier(out, "%hhx", 0x1234), 4);
    EXPECT_STREQ(out.c_str(), "1234");
    EXPECT_EQ(ek::format_specifier_length("%-08.3lly and more"), 9u);
    EXPECT_EQ(ek::format_specifier_length("%5."), 0u);
}

}  // namespace
