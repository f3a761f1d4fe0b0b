// Raw bytes, C texts, and the helpers for binary formats.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "runtime/base/byte_cursor.h"
#include "runtime/base/crc32.h"
#include "runtime/base/cstring.h"
#include "runtime/ek/vector.h"

namespace {

TEST(Bytes, MovesAndFillsAgreeWithTheHostAtEveryOverlap) {
    for (size_t count = 0; count <= 70; ++count) {
        for (size_t to = 0; to <= 40; ++to) {
            uint8_t ours[128], theirs[128];
            std::iota(ours, ours + 128, 0);
            std::iota(theirs, theirs + 128, 0);
            ek::memmove(ours + to, ours + 20, count);
            std::memmove(theirs + to, theirs + 20, count);
            ASSERT_EQ(std::memcmp(ours, theirs, 128), 0) << count << " bytes to " << to;
            ek::memset(ours + to, 0xEE, count);
            ASSERT_EQ(ek::memcmp(ours, theirs, 128), count ? 0xEE - theirs[to] : 0);
            std::memset(theirs + to, 0xEE, count);
            ASSERT_EQ(std::memcmp(ours, theirs, 128), 0) << count << " bytes at " << to;
        }
    }
}

TEST(Bytes, TextFunctionsAgreeWithTheHost) {
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    const char* const texts[] = {"", "a", "ab", "aab", "b\xE9", "bz"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            SCOPED_TRACE(std::string(a) + "/" + b);
            EXPECT_EQ(sign(ek::strcmp(a, b)), sign(std::strcmp(a, b)));
            EXPECT_EQ(sign(ek::strncmp(a, b, 1)), sign(std::strncmp(a, b, 1)));
            EXPECT_EQ(ek::strstr(a, b), std::strstr(a, b));
            EXPECT_EQ(ek::strchr(a, b[0]), std::strchr(a, b[0]));
            EXPECT_EQ(ek::strpbrk(a, b), std::strpbrk(a, b));
            EXPECT_EQ(ek::strspn(a, b), std::strspn(a, b));
        }
    }
}

TEST(Bytes, Crc32HasItsCheckValueAlsoInPieces) {
    EXPECT_EQ(ek::crc32("123456789", 9), 0xCBF43926);
    EXPECT_EQ(ek::crc32("456789", 6, ek::crc32("123", 3)), 0xCBF43926);
}

TEST(Bytes, AReaderThatOverrunsStaysFailed) {
    ek::vector<uint8_t> bytes;
    ek::ByteWriter writer(bytes);
    writer.write_le<uint16_t>(0x0201);
    writer.write_be<int32_t>(0x03040506);
    ASSERT_TRUE((bytes == ek::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    ek::ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.slice(4, 2).read_be<uint16_t>(), 0x0506);
    EXPECT_FALSE(reader.slice(4, UINT64_MAX - 1).ok());
    EXPECT_EQ(reader.read_le<uint32_t>(), 0x04030201u);
    EXPECT_EQ(reader.read_le<uint32_t>(), 0u);
    EXPECT_FALSE(reader.seek(0) || reader.ok());
}

}  // namespace
