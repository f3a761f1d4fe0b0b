// Paths, the console writer, the file layer and the streams, over the stand-in for the API table.
#include <gmock/gmock.h>

#include <functional>
#include <optional>

#include "runtime/base/console.h"
#include "runtime/base/cstdlib.h"
#include "runtime/ek/scope_exit.h"
#include "runtime/ek/stream.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

namespace {

using ek::io::ios;
using testing::ElementsAre;

std::string repeat(const std::string& text, int times) {
    std::string result;
    while (times-- > 0) result += text;
    return result;
}

// Nothing is cut to fit: a path whose normalized form is too long normalizes to nothing.
TEST(Paths, AreNormalizedAndNeverCut) {
    const std::string longest(240, 'n');
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/a/./b/../c", "a/c"},
        {"a\\c", "a/c"},
        {"../x", "x"},
        {"//a//b/", "a/b"},
        {"a/..", ""},
        {"...", "..."},
        {"a/../../b/c/../..", ""},
        {"../x/y/../../../z/./w/..", "z"},
        {repeat("a/", 65), repeat("a/", 64) + "a"},
        {"/" + longest + "/", longest},
        {"/" + longest + "n", std::nullopt},
        {repeat("a/", 120) + "a", std::nullopt},
        {std::string(300, 'n') + "/../x", "x"},
        {"x/" + std::string(300, 'n') + "/..", "x"},
    };
    for (const auto& [input, expected] : cases) {
        PathBuffer output;
        output[0] = '?';
        EXPECT_EQ(normalize_path(input.c_str(), output), expected.has_value()) << input;
        EXPECT_EQ(output, expected.value_or("")) << input;
    }
}

struct Files : testing::Test, host::ProgramSandbox {
    static std::string rest_of(EKFSFile* file) {
        ek::io::ostringstream text;
        text << ek::io::filebuf{file};
        return {text.str().data(), text.str().size()};
    }
};

TEST_F(Files, ConsoleOutputGoesOutInLines) {
    ek_lua_write_cstr("ab\bc\r\n\n");
    ek_lua_flush_output();
    ek_lua_write_cstr(std::string(600, 'x').c_str());
    typed = {"", "one"};  // as on the machine, an empty line is read but leaves nothing in the log
    EKFSFile* input = ekfs_fopen("__ekfs_stdin", "r");
    EXPECT_EQ(rest_of(input), "\none\n");
    EXPECT_EQ(ekfs_fseek(input, 0, kSeekFromStart), -1);
    ekfs_fclose(input);
    EXPECT_THAT(log, ElementsAre("ac", "", std::string(511, 'x'), std::string(89, 'x'), "one"));
}

TEST_F(Files, NothingIsCalledThroughATableThatIsNotReady) {
    ProgramApiTable& table = ek_program_api_table();
    const std::pair<uint32_t*, uint32_t> damages[] = {
        {&table.magic, 1}, {&table.version, 0}, {&table.size, 67}, {&table.log_line, 0}};
    for (const auto& [field, value] : damages) {
        const ek::scoped_value damage(*field, value);
        ek_lua_write_cstr("lost\n");
    }
    EXPECT_THAT(log, ElementsAre());
}

TEST_F(Files, ModesDecideWhatAWriteLeaves) {
    const char* const cases[][2] = {{"r", "old"}, {"w", "X"}, {"a", "oldX"}, {"r+b", "Xld"}, {"w+", "X"}};
    for (const auto& [mode, expected] : cases) {
        files["f"] = "old";
        ekfs_fclose(ekfs_fopen("f", mode));
        EXPECT_EQ(files["f"], "old") << mode;
        EKFSFile* file = ekfs_fopen("f", mode);
        ekfs_fwrite("X", 1, 1, file);
        EXPECT_EQ(ekfs_fclose(file), 0);
        EXPECT_EQ(files["f"], expected) << mode;
    }
    EXPECT_EQ(ekfs_fopen("missing", "r"), nullptr);
    EXPECT_EQ(ek::ek_errno, 2);
}

TEST_F(Files, AReaderKeepsTheContentItOpened) {
    files["f"] = "0123456789";
    EKFSFile* reader = ekfs_fopen("f", "r");
    ASSERT_TRUE(ekfs_write_entire_file("f", "new", 3));
    ekfs_ungetc('<', reader);
    char items[13] = {};
    EXPECT_EQ(ekfs_fread(items, 4, 3, reader), 2u);
    EXPECT_STREQ(items, "<0123456789");
    EXPECT_TRUE(ekfs_feof(reader));
    ekfs_fclose(reader);

    files["big"].resize(5000);
    host::AllocationLimit limit(4000, 1);  // the kernel's own copy is granted
    EXPECT_EQ(ekfs_fopen("big", "r"), nullptr);
    EXPECT_EQ(ek::ek_errno, 12);
}

TEST_F(Files, AnUnreadableFileIsNotTakenForAMissingOne) {
    files["f"] = "precious";
    unreadable = {"f"};
    for (const char* mode : {"r", "a", "r+"}) {
        ek::ek_errno = 0;
        EXPECT_EQ(ekfs_fopen("f", mode), nullptr) << mode;
        EXPECT_EQ(ek::ek_errno, 5);
    }
}

TEST_F(Files, AGapIsZeroedAndGrowthIsBounded) {
    EKFSFile* file = ekfs_fopen("f", "w");
    for (const int64_t position : {int64_t{UINT32_MAX}, INT64_MAX}) {
        ASSERT_EQ(ekfs_fseek(file, position, kSeekFromStart), 0);
        EXPECT_EQ(ekfs_fwrite("x", 1, 1, file), 0u);
        EXPECT_TRUE(ekfs_ferror(file) && ek::ek_errno == 12);
    }
    EXPECT_EQ(ekfs_fseek(file, 1, kSeekFromPosition), -1);
    ekfs_fseek(file, 2, kSeekFromEnd);
    ekfs_fwrite("x", 1, 1, file);
    ekfs_fclose(file);
    EXPECT_EQ(files["f"], std::string("\0\0x", 3));
}

TEST_F(Files, RenamingNeverLosesTheFile) {
    files["a"] = "content";
    EXPECT_EQ(ekfs_rename("a", "a"), 0);
    EXPECT_EQ(ekfs_rename("a", "/a"), 0);
    EXPECT_EQ(ekfs_rename("a", "b"), 0);
    EXPECT_EQ(ekfs_rename("a", "a"), -1);
    EXPECT_THAT(files, ElementsAre(testing::Pair("b", "content")));

    files = {{"empty", ""}};
    EXPECT_EQ(ekfs_rename("empty", "/empty"), 0);
    EXPECT_THAT(files, ElementsAre(testing::Pair("empty", "")));
}

TEST_F(Files, ANameTooLongIsInvalid) {
    const std::string name(240, 'q'), longer = "/" + std::string(300, 'q');
    files[name] = "first";
    void* bytes = nullptr;
    size_t size = 0;
    const std::function<bool()> attempts[] = {
        [&] { return ekfs_fopen(longer.c_str(), "w") != nullptr; },
        [&] { return ekfs_fopen(longer.c_str(), "r") != nullptr; },
        [&] { return ekfs_remove(longer.c_str()) == 0; },
        [&] { return ekfs_rename(name.c_str(), longer.c_str()) == 0; },
        [&] { return ekfs_rename(longer.c_str(), "other") == 0; },
        [&] { return ekfs_read_entire_file(longer.c_str(), &bytes, &size); },
        [&] { return ekfs_write_entire_file(longer.c_str(), "second", 6); },
    };
    for (size_t i = 0; i < std::size(attempts); ++i) {
        ek::ek_errno = 0;
        EXPECT_FALSE(attempts[i]()) << i;
        EXPECT_EQ(ek::ek_errno, 22) << i;
    }
    EXPECT_THAT(files, ElementsAre(testing::Pair(name, "first")));

    // The limit is on the name that the spelling comes to.
    EKFSFile* file = ekfs_fopen(("/" + name).c_str(), "a");
    ekfs_fwrite("+", 1, 1, file);
    EXPECT_EQ(ekfs_fclose(file), 0);
    EXPECT_EQ(files[name], "first+");
}

TEST_F(Files, StreamsReportWritesThatTheKernelRefused) {
    read_only = true;
    ek::io::ofstream out("f");
    EXPECT_TRUE(out.write("abc", 3));
    EXPECT_FALSE(out.flush());
    EXPECT_FALSE(out.close());
    EXPECT_FALSE(out.write("abc", 3));
}

TEST_F(Files, AStreamReadsAndWritesAtOnePosition) {
    files["f"] = "o\rne\r\ntwo";
    {
        ek::io::fstream stream("f");
        ek::string line;
        EXPECT_TRUE(stream.getline_into(line) && line == "one");
        stream << "T";
        EXPECT_TRUE(stream.getline_into(line) && line == "wo");
        EXPECT_FALSE(stream.getline_into(line));

        char bytes[10];
        stream.seek_get(-4, ios::end);
        EXPECT_FALSE(stream.read_bytes(bytes, 10));
        EXPECT_EQ(stream.gcount(), 4u);
    }
    EXPECT_EQ(files["f"], "o\rne\r\nTwo");
    EXPECT_FALSE(ek::io::ifstream("missing").good());
}

}  // namespace
