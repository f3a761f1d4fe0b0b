// ESBC files, byte by byte.
#include "kernel/script/bytecode.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// The four bytes are taken as they lie in memory, so the files built here have the byte order of
// the machine that runs the test.
std::string word(uint32_t number) {
    return {reinterpret_cast<const char*>(&number), sizeof number};
}
// Strings are stored with a length in front and without a terminator.
std::string text(const std::string& bytes) {
    return word(bytes.size()) + bytes;
}
std::string header(char version) {
    return "ESBC"s + version + '\0';
}
// An instruction is three words, the opcode and two operands, whether it uses them or not.
std::string instruction(uint32_t opcode, uint32_t a = 0, uint32_t b = 0) {
    return word(opcode) + word(a) + word(b);
}
// This form starts with the number of strings and of instructions. The strings get their ids by
// position: "x = 1" is 0 and "x" is 1.
std::string version_1(const std::string& code) {
    return header(1) + word(2) + word(code.size() / kEsInstructionSize) + text("x = 1") + text("x") + code;
}

// The lines, each followed by "|", or the error.
std::string read(const std::string& file) {
    EsLines lines;
    EsBytecodeError error;
    if (!es_load_bytecode_data(file.data(), file.size(), lines, error)) return error.text;
    std::string joined;
    for (const ek::string& line : lines) joined += line.c_str() + "|"s;
    return joined;
}

TEST(ScriptBytecode, WritesLinesWithTheirNumbersAndTokens) {
    ek::vector<uint8_t> image;
    // The first line has indentation, a quoted "@@" and a comment; the second is nothing but a
    // comment.
    ASSERT_TRUE(es_encode_bytecode({"  x+='@@' @@ why", "@@ only"}, image));
    // Indentation and comments are dropped, but the "@@" inside quotes stays. The second line is
    // kept with an empty text and no tokens, so line number 2 is not lost.
    EXPECT_EQ(std::string(image.begin(), image.end()),
              header(6) + text("") + text("") + word(2) +                                        //
                  text("x+='@@'") + word(1) + word(3) + text("x") + text("+=") + text("'@@'") +  //
                  text("") + word(2) + word(0));
}

TEST(ScriptBytecode, ReadsEveryVersion) {
    // Version 4 has one leading path, version 5 two, and version 6 adds a line number before the
    // tokens and may have data after the last line. In version 1, instruction(0, 0, 1) opens a
    // line with text 0 and one token, and instruction(2, 1) supplies string 1 as that token. The
    // opcode 0xABCDEF00 reads as 0, so its upper bits do not count. With two strings, id 2 is the
    // first out of range.
    const std::pair<std::string, std::string> cases[] = {
        {header(4) + text("/") + word(1) + text("a") + word(1) + text("a"), "a|"},
        {header(5) + text("/") + text("/p") + word(2) + text("a") + word(0) + text("b") + word(0), "a|b|"},
        {header(6) + text("") + text("") + word(1) + text("a") + word(9) + word(0) + "compiled tables", "a|"},
        {version_1(instruction(0, 0, 1) + instruction(2, 1) + instruction(20) + instruction(99)), "x = 1|"},
        {version_1(instruction(0xABCDEF00, 1)), "x|"},
        {version_1(instruction(2)), "bytecode decode error: expected PUSH_INT at start of line"},
        {version_1(instruction(0, 2)), "bytecode decode error: line text id out of range"},
        {version_1(instruction(0, 0, 1)), "bytecode decode error: unexpected end of stream"},
        {version_1(instruction(0, 0, 1) + instruction(20)),
         "bytecode decode error: expected PUSH_STRING token"},
        {version_1(instruction(0, 0, 1) + instruction(2, 2)),
         "bytecode decode error: token string id out of range"},
        {header(3), "unsupported bytecode version: 3"},
        {header(7), "unsupported bytecode version: 7"},
        {"ESBX\6\0"s, "invalid bytecode file (bad magic)"},
    };
    for (const auto& [file, expected] : cases) EXPECT_EQ(read(file), expected);
}

TEST(ScriptBytecode, NamesTheFieldInWhichAFileEnds) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // The fields are listed in file order with the name that the reader reports for each; put
    // together they make a complete version 6 file with one line.
    const Fields line_form = {
        {word(1), "source directory length"},
        {"/", "source directory"},
        {word(1), "source path length"},
        {"p", "source path"},
        {word(1), "line count"},
        {word(1), "line length"},
        {"a", "line text"},
        {word(1), "source line number"},
        {word(1), "token count"},
        {word(1), "token length"},
        {"a", "token"},
    };
    // The header announces one string and one instruction, and the instruction opens a line with
    // text 0 and no tokens.
    const Fields instruction_form = {
        {word(1) + word(1), "header"},
        {word(1), "string length"},
        {"a", "string data"},
        {instruction(0), "code"},
    };
    for (auto [file, fields] : {std::pair(header(6), line_form), std::pair(header(1), instruction_form)}) {
        for (const auto& [bytes, name] : fields) {
            // The file grows by one field at a time and is read without its last byte, so the cut
            // falls inside the newest field while the ones before it are whole.
            file += bytes;
            EXPECT_EQ(read(file.substr(0, file.size() - 1)),
                      "invalid bytecode file (truncated " + name + ")");
        }
        // With all fields in place the file must load, which shows that the errors above came from
        // the missing byte alone.
        EXPECT_EQ(read(file), "a|");
    }
}

}  // namespace
