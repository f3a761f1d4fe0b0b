// Conversions, formatting and mathematics, against the host's where they are meant to agree.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/base/cstdio.h"
#include "runtime/base/cstdlib.h"
#include "runtime/base/math.h"
#include "runtime/ek/charconv.h"
#include "runtime/ek/exception.h"
#include "runtime/ek/random.h"

namespace {

template <class... Arguments>
std::string ours(const char* format, Arguments... arguments) {
    char text[400];
    ek::snprintf(text, sizeof text, format, arguments...);
    return text;
}

double random_between(std::mt19937_64& random, double low, double high) {
    return std::uniform_real_distribution(low, high)(random);
}

double of_any_magnitude(std::mt19937_64& random, int widest_exponent) {
    return std::ldexp(random_between(random, -1, 1),
                      static_cast<int>(random_between(random, -1, 1) * widest_exponent));
}

TEST(Format, IgnoresWidthsAndReadsThirtyTwoBits) {
    EXPECT_EQ(ours("%08X %02x %5d %u %ld%%", 1, 255, INT32_MIN, -1, (1L << 32) + 7),
              "1 ff -2147483648 4294967295 7%");
    EXPECT_EQ(ours("%s %c %p", static_cast<char*>(nullptr), 'x', reinterpret_cast<void*>(0x1000000AB)),
              "(null) x 0xab");
    EXPECT_EQ(ours("%g%d %-3d %", 4), "?4 ?3d ?");
    EXPECT_EQ(ours("%5.2f %f %f %f", 0.7, 2.3, -0.5, -INFINITY), "0.700000 2.300000 -0.500000 -inf");
    EXPECT_STREQ(ek::Digits::upper_hex(0xA, 8).c_str(), "0000000A");

    char small[4];
    EXPECT_EQ(ek::snprintf(small, sizeof small, "%d", 12345), 5);
    EXPECT_STREQ(small, "123");
}

TEST(Format, DoublesHaveSixDecimals) {
    for (const double value : {2.5, 3.14159265, 0.9999996, 1e-7, -1e-7, -0.0, 3e9, 0x1p64, -1e22, 1.7e308}) {
        EXPECT_EQ(ek::to_string(value).c_str(), std::to_string(value));
    }
    EXPECT_STREQ(ek::to_string(0x1p-7).c_str(), "0.007813") << "a half rounds up, not to even";
    EXPECT_STREQ(ek::to_string(-NAN).c_str(), "nan");
}

TEST(Parse, IntegersWrapButTheSignedFormsSaySo) {
    const struct {
        const char* text;
        int base;
        long long value;
        ptrdiff_t used;
        bool out_of_range;
    } cases[] = {
        {"  -0x1Az", 0, -26, 7},
        {"017", 0, 15, 3},
        {"zz", 36, 1295, 2},
        {"0x", 16, 0, 0},
        {" +", 10, 0, 0},
        {"12", 1, 0, 0},
        {"-9223372036854775808", 10, INT64_MIN, 20},
        {"9223372036854775808", 10, INT64_MIN, 19, true},
        {"18446744073709551617", 10, 1, 20, true},
        {"ffffffffffffffff", 16, -1, 16},
        {"10000000000000002", 16, 2, 17, true},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.text);
        char* end;
        ek::ek_errno = 0;
        EXPECT_EQ(ek::strtoull(expected.text, nullptr, expected.base), static_cast<uint64_t>(expected.value));
        EXPECT_EQ(ek::ek_errno, 0);
        EXPECT_EQ(ek::strtol(expected.text, &end, expected.base), expected.value);
        EXPECT_EQ(end - expected.text, expected.used);
        EXPECT_EQ(ek::ek_errno, expected.out_of_range ? 22 : 0);
    }
}

TEST(Parse, StrictIntegersFailOutsideTheirType) {
    size_t used;
    EXPECT_EQ(ek::stoi("-2147483648ab", &used), INT32_MIN);
    EXPECT_EQ(used, 11u);
    EXPECT_EQ(ek::stoll("+Ff", nullptr, 16), 255);
    for (const char* text : {"2147483648", "99999999999999999999999", " 1", "-", ""}) {
        EXPECT_THROW(ek::stoi(text), ek::runtime_error) << text;
    }
    char text[3];
    EXPECT_EQ(ek::to_chars(text, text + 3, 1234).ec, ek::errc::out_of_range);
    EXPECT_EQ(std::string(text, ek::to_chars(text, text + 3, -255, 16).ptr), "-ff");
}

TEST(Parse, DecimalsAreTheNearestDouble) {
    std::vector<std::string> texts = {"0.75",  " -2.5E-1x",
                                      ".5",    "5.",
                                      ".",     "7e",
                                      "7e+",   "0.3",
                                      "1e999", "1e-999",
                                      "0e999", "1e99999999999999999999",
                                      "10e22", "0.5" + std::string(400, '0')};
    std::mt19937_64 random(4);
    for (int count = 0; count < 5000; ++count) {
        texts.push_back(std::to_string(random() % 1000000000000000) + "e" +
                        std::to_string(int(random() % 45) - 22));
    }
    for (const std::string& text : texts) {
        char *our_end, *end;
        ASSERT_EQ(ek::strtod(text.c_str(), &our_end), std::strtod(text.c_str(), &end)) << text;
        ASSERT_EQ(our_end, end) << text;
    }
    for (int count = 0; count < 5000; ++count) {
        char text[60];
        const double value = of_any_magnitude(random, 1020) / (count % 2 ? 1 : 1e12);
        std::snprintf(text, sizeof text, "%.30e", value);
        ASSERT_DOUBLE_EQ(ek::stod(text), value) << text;
    }
    EXPECT_THROW(ek::stod("\v1"), ek::runtime_error);
}

TEST(Math, ExactFunctionsAgreeWithTheHost) {
    std::mt19937_64 random(5);
    for (int count = 0; count < 20000; ++count) {
        const double x = count < 20 ? count / 2.0 - 5 : of_any_magnitude(random, count % 2 ? 62 : 1020);
        const double y = of_any_magnitude(random, count % 2 ? 20 : 1020);
        const int shift = static_cast<int>(random() % 4400) - 2200;
        int our_exponent, exponent;
        ASSERT_EQ(ek::floor(x), std::floor(x)) << x;
        ASSERT_EQ(ek::ceil(x), std::ceil(x)) << x;
        ASSERT_EQ(ek::round(x), std::round(x)) << x;
        ASSERT_EQ(ek::fmod(x, y), std::fmod(x, y)) << x << " " << y;
        ASSERT_EQ(ek::sqrt(ek::fabs(x)), std::sqrt(std::fabs(x))) << x;
        ASSERT_EQ(ek::ldexp(x, shift), std::ldexp(x, shift)) << x << " " << shift;
        ASSERT_EQ(ek::frexp(x / 1e9, &our_exponent), std::frexp(x / 1e9, &exponent)) << x;
        ASSERT_EQ(our_exponent, exponent) << x;
    }
    EXPECT_EQ(ek::llround(0x1p52 + 1), (1LL << 52) + 1);
}

TEST(Math, SeriesAreAccurate) {
    std::mt19937_64 random(6);
    for (int count = 0; count < 20000; ++count) {
        const double angle = of_any_magnitude(random, 30);
        const double base = std::fabs(of_any_magnitude(random, 60));
        const double exponent = random_between(random, -9, 9);
        ASSERT_NEAR(ek::sin(angle), std::sin(angle), 3e-16) << angle;
        ASSERT_NEAR(ek::cos(angle), std::cos(angle), 3e-16) << angle;
        ASSERT_DOUBLE_EQ(ek::log(base), std::log(base)) << base;
        ASSERT_DOUBLE_EQ(ek::pow(base, exponent), std::pow(base, exponent)) << base << " " << exponent;
    }
    for (int root = 1; root < 1000; ++root) ASSERT_EQ(ek::pow(root * root, 0.5), root);
}

TEST(Math, SpecialArguments) {
    const std::pair<double, double> cases[] = {
        {ek::sqrt(-4), 0},
        {ek::fmod(1, 0), 0},
        {ek::log(-1), -INFINITY},
        {ek::log(INFINITY), INFINITY},
        {ek::log(2), M_LN2},
        {ek::pow(0, 0), 1},
        {ek::pow(2, -2), 0.25},
        {ek::pow(-2, 3), -8},
        {ek::pow(0, 0.5), 0},
        {ek::pow(-1, 1e10 + 1), -1},
        {ek::pow(2, 1e10), INFINITY},
        {ek::cos(M_PI), -1},
    };
    for (const auto& result : cases) EXPECT_EQ(result.first, result.second) << "case " << &result - cases;
    for (const double result :
         {ek::pow(-8, 0.5), ek::pow(2, NAN), ek::sin(INFINITY), ek::fmod(INFINITY, 2)}) {
        EXPECT_TRUE(std::isnan(result));
    }
    EXPECT_LE(std::fabs(ek::sin(1e300)), 1);
    EXPECT_TRUE(std::signbit(ek::fabs(-0.0)));
}

TEST(Math, TruncationIsChecked) {
    int32_t narrow = 0;
    int64_t wide = 0;
    EXPECT_TRUE(ek::checked_truncate(-2147483648.9, narrow) && narrow == INT32_MIN);
    EXPECT_TRUE(ek::checked_truncate(-0x1p63, wide) && wide == INT64_MIN);
    EXPECT_FALSE(ek::checked_truncate(0x1p31, narrow) || ek::checked_truncate(0x1p63, wide) ||
                 ek::checked_truncate(NAN, narrow));
    EXPECT_EQ(ek::truncate_clamped<uint8_t>(300), 255);
    EXPECT_EQ(ek::truncate_position<int32_t>(3e9), INT32_MAX);
    EXPECT_EQ(ek::truncate_position<int64_t>(-1e20), INT64_MIN);
    EXPECT_EQ(ek::truncate_position<int64_t>(1e20), INT64_MAX);
    EXPECT_EQ(ek::truncate_position<int32_t>(-2.9), -2);
    EXPECT_EQ(ek::truncate_position<int32_t>(NAN), INT32_MIN);
}

TEST(Random, IsTheStandardMersenneTwister) {
    ek::mt19937 generator(1);
    generator();
    generator.seed(0x75432777);
    std::mt19937 standard(0x75432777);
    for (int count = 0; count < 2000; ++count) ASSERT_EQ(generator(), standard());
}

}  // namespace
