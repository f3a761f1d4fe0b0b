// The console log, rune translation and the line editor.
#include <gmock/gmock.h>

#include "kernel/core/display/line_editor.h"
#include "tests/kernel/core/display/display.h"

namespace {

TEST(ConsoleLog, SplitsAndCutsLines) {
    const Display display;
    console_log("a\r\nb\n");
    console_log(nullptr);
    console_log(std::string(2000, 'x').append("\ny").c_str());
    console_logf("%s", std::string(600, 'z').c_str());
    EXPECT_EQ(display.log(), (Lines{"a", "b", "", "", std::string(1023, 'x'), "y", std::string(511, 'z')}));
}

TEST(ConsoleLog, KeepsTheLast256Lines) {
    const Display display;
    Lines expected;
    for (int line = 1; line <= 300; ++line) {
        console_logf("%d", line);
        if (line >= 45) expected.push_back(std::to_string(line));
    }
    EXPECT_EQ(display.log(), expected);
}

TEST(ConsoleLog, TranslatesNewLinesIntoRunes) {
    const std::pair<std::string, std::string> kCases[] = {
        {"Thank you", "\x82\x9C\x8A\x9F\xA8\xB8\x83\xB7"},
        {"a I b", "\x9C\xA8\x8B\xA5\xA8\x94"},
        {" I  i ", "\xA8\x8B\xA5\xA8\xA8\x86\xA5\xA8"},
        {"xx<eramark>", "\x90\x90\xB0"},
        {"queen knelt", "\xA5\x87\x95\x95\x8A\xA8\x8A\x95\x97\x93"},
        {"ky kY", "\xA5\x9E\xA8\xA5\xB7"},
        {"12+3", "12+3"},
        {"", ""},
    };
    Display display({.efi = false});
    Lines expected = {"latin"};
    console_log("latin");
    gTextDisplayMode = kTextDisplayRunes;
    std::string mirrored = "latin\r\n";
    for (const auto& [latin, runes] : kCases) {
        console_log(latin.c_str());
        expected.push_back(runes);
        mirrored += runes + "\r\n";
    }
    console_push_line_internal("a\0\n", 3, false, false);
    expected.emplace_back("a\0\n", 3);
    EXPECT_EQ(display.log(), expected);
    EXPECT_EQ(display.serial_output, mirrored);
}

TEST(LineEditor, EditsAtTheEndOfTheLine) {
    const struct {
        std::string keys;
        uint32_t capacity;
        std::string line;
    } kCases[] = {
        {"\b\babc\bd\t\n", 80, "abd"},
        {"wrong\x1bright\n", 80, "right"},
        {"\x1b\x1bgo on\n", 80, "go on"},
        {"012345678\n", 10, "012345678"},
        {std::string(511, 'x') + "\n", 1000, std::string(511, 'x')},
        {"\n", 80, ""},
    };
    for (const auto& [keys, capacity, line] : kCases) {
        Display display;
        display.type(keys);
        std::vector<char> buffer(capacity, '?');
        EXPECT_EQ(ek_kernel_host_readline(buffer.data(), capacity, "> ", 0), 1u);
        EXPECT_EQ(buffer.data(), line);
        EXPECT_EQ(display.log(), line.empty() ? Lines{} : Lines{("> " + line).substr(0, 511)});
    }
}

// A line that does not fit is not handed over in part: it is refused, and the next line is read instead.
TEST(LineEditor, RefusesALineThatDoesNotFit) {
    const Lines kRefusedForTen = {"> 012345678", "line too long: at most 9 characters"};
    const struct {
        std::string keys;
        uint32_t capacity;
        Lines refused;
        std::string line;
    } kCases[] = {
        {"0123456789\nnext\n", 10, kRefusedForTen, "next"},
        {std::string(600, 'x') + "\nnext\n",
         4096,
         {"> " + std::string(509, 'x'), "line too long: at most 511 characters"},
         "next"},
        // Backspace takes the characters that were not kept before those that were.
        {"0123456789ab\b\b\b\n", 10, {}, "012345678"},
        {"0123456789ab\b\b\b\b\n", 10, {}, "01234567"},
        {"0123456789a\b\nnext\n", 10, kRefusedForTen, "next"},
        // Escape forgets them with the rest of the line.
        {"0123456789ab\x1bnext\n", 10, {}, "next"},
    };
    for (const auto& [keys, capacity, refused, line] : kCases) {
        Display display;
        display.type(keys);
        std::vector<char> buffer(capacity, '?');
        EXPECT_EQ(ek_kernel_host_readline(buffer.data(), capacity, "> ", 0), 1u);
        EXPECT_EQ(buffer.data(), line);
        Lines log = refused;
        log.push_back("> " + line);
        EXPECT_EQ(display.log(), log) << keys;
    }
}

TEST(LineEditor, EscapeCancelsOnlyAnEmptyLine) {
    Display display;
    display.type("text\x1b\x1b");
    char buffer[8] = "old";
    EXPECT_EQ(ek_kernel_host_readline(buffer, sizeof buffer, nullptr, 0x100), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(display.keys.empty());
    EXPECT_EQ(gPromptOverride, nullptr);
    EXPECT_EQ(ek_kernel_host_readline(buffer, 0, nullptr, 1), 0u);
}

TEST(LineEditor, TheShellSeesItsLineOnScreenButNotInTheLog) {
    Display display;
    display.type("LIST");
    display.on_no_key = [&] {
        EXPECT_THAT(display.vga_rows(), testing::Contains("  @ LIST"));
        display.type("\n");
    };
    read_line();
    EXPECT_STREQ(gInputLine, "LIST");
    EXPECT_EQ(display.log(), Lines{});
}

TEST(LineEditor, EchoesToTheSerialPortAndTakesCrLfAsOneEnd) {
    Display display({.efi = false});
    const std::string input =
        "no\x1b"
        "ax\x7f\x01"
        "b\r\nc\n";
    display.serial_input.assign(input.begin(), input.end());
    read_line();
    EXPECT_STREQ(gInputLine, "ab");
    read_line();
    EXPECT_STREQ(gInputLine, "c");
    EXPECT_EQ(display.serial_output, "@ no\r\n@ ax\b \bb\r\n@ c\r\n");
}

}  // namespace
