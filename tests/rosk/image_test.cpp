// ERBC images: their bytes, the code that the compiler puts in them, and what damaged ones do.
#include "rosk/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "runtime/ek/exception.h"
#include "tests/rosk/scripts.h"

namespace eskarn::ruby {
namespace {

using namespace std::string_literals;
using enum OpCode;

// Builds ERBC images in two ways and runs them. The small string helpers spell out the bytes,
// which are compared with the compiler's output, cut short or given bad fields. runCode() instead
// fills a Program with chosen instructions and serializes it, so that operands reach the machine's
// own checks. Each image runs in a new RubyVM, so nothing carries over from one case to the next.
std::string bytesOf(const RubyBytecode& image) {
    return {image.bytes.begin(), image.bytes.end()};
}

std::string runImage(const std::string& bytes) {
    RubyBytecode image;
    for (char byte : bytes) image.bytes.push_back(byte);
    return describe(RubyVM().runBytecode(image));
}

// Lowest byte first: u32(258) is 02 01 00 00.
std::string u32(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// The length comes first and no zero byte follows the text.
std::string counted(const std::string& text) {
    return u32(text.size()) + text;
}

// Takes 13 bytes: one for the code and four for each number. A negative operand wraps to unsigned,
// so -1 is written as four FF bytes.
std::string instruction(char op, int32_t a, int32_t b, uint32_t line) {
    return op + u32(a) + u32(b) + u32(line);
}

const std::string kHeader = "ERBC" + u32(1) + counted("chunk");

TEST(RoskImage, HasTheDocumentedBytes) {
    // The `s` suffix keeps zero bytes that a plain literal would lose at the first one. Order
    // matters, because instructions refer to constants by index: 'hi' is number 4 and the name `f`
    // number 5.
    const std::string constants = u32(6) + "\x01\x02\x01\0\0\0\0\0\0"s + "\x02\0\0\0\0\0\0\x04\x40"s +
                                  "\x03\x01" + "\0"s + "\x04" + counted("hi") + "\x04" + counted("f");
    const std::string main = counted("<main>") + u32(0) + u32(7) + instruction(0, 0, 0, 1) +
                             instruction(0, 1, 0, 1) + instruction(0, 2, 0, 1) + instruction(0, 3, 0, 1) +
                             instruction(24, 4, 0, 1) + instruction(3, 0, 0, 1) + instruction(22, 5, 1, 2);
    const std::string f =
        counted("f") + u32(1) + counted("p") + u32(2) + instruction(0, 4, 0, 3) + instruction(23, 0, 0, 3);
    const std::string image = kHeader + constants + u32(2) + main + f;

    const RubyBytecode compiled =
        RubyVM().compileScript("[258, 2.5, true, nil]\ndef f(p)\nreturn 'hi' end", "chunk");
    EXPECT_EQ(bytesOf(compiled), image);
    EXPECT_EQ(bytesOf(serializeProgram(deserializeProgram(compiled))), image);
    EXPECT_EQ(runImage(image + "trailing bytes"), "[258, 2.500000, true, nil]");
    // Cuts the image at every length short of the whole. Only the first 15 characters, `error:
    // bytecode`, are compared, since the rest depends on where the cut falls.
    for (size_t size = 0; size < image.size(); ++size) {
        EXPECT_EQ(runImage(image.substr(0, size)).substr(0, 15), "error: bytecode") << "cut at " << size;
    }
}

TEST(RoskImage, HoldsTheDocumentedCode) {
    // The instructions as "code,a", with a slash wherever the line changes.
    const std::pair<const char*, const char*> cases[] = {
        {"x = 1\nif x < 2 then puts('small') end",
         "0,0 2,1 3,0 / 1,2 0,3 13,0 20,12 1,4 0,5 21,1 3,0 19,12 "},
        {"x = x + 1", "1,0 0,1 4,0 2,2 3,0 "},
        {"while a\n-b[c]\nend", "1,0 20,8 / 1,1 1,2 25,0 9,0 3,0 / 19,0 "},
        {"if a\nelsif b\nelse return end", "1,0 20,3 19,8 / 1,1 20,6 19,8 / 0,2 23,0 "},
        {"a or b and !c", "1,0 1,1 1,2 10,0 17,0 18,0 3,0 "},
    };
    // Jump operands are absolute instruction indexes. In the `while` case `20,8` leaves the loop
    // for index 8, one past its eight instructions, and `19,0` returns to the condition at index
    // 0.
    for (const auto& [source, expected] : cases) {
        const Program program = deserializeProgram(RubyVM().compileScript(source, "chunk"));
        std::string listing;
        uint32_t line = 1;
        for (const Instruction& step : program.functions[0].instructions) {
            // std::exchange stores the new line and returns the previous one, so a slash appears
            // only on a change; starting from 1 leaves code on the first line unmarked.
            if (std::exchange(line, step.line) != step.line) listing += "/ ";
            listing += std::to_string(int(step.op)) + "," + std::to_string(step.a) + " ";
        }
        EXPECT_EQ(listing, expected) << source;
    }
}

TEST(RoskImage, ReportsBrokenStructure) {
    // A single function without a name or parameters that yields constant 0. With it, the last
    // case shows that a Boolean stored as 2 reads as true.
    const std::string showFirstConstant =
        u32(1) + counted("") + u32(0) + u32(2) + instruction(0, 0, 0, 1) + instruction(3, 0, 0, 1);
    // The second image has both a wrong header and a wrong version, which fixes the order of the
    // checks: the header is reported first.
    const std::pair<std::string, const char*> cases[] = {
        {"ERBC\1\0\0"s, "error: bytecode file is too small"},
        {"ERBX" + u32(2), "error: invalid bytecode header"},
        {"ERBC" + u32(2), "error: unsupported bytecode version"},
        {"ERBC" + u32(1), "error: bytecode is truncated"},
        {"ERBC" + u32(1) + u32(UINT32_MAX), "error: bytecode string exceeds file size"},
        {kHeader + u32(UINT32_MAX), "error: bytecode is truncated"},
        {kHeader + u32(1) + "\x05", "error: bytecode constant type is not supported"},
        {kHeader + u32(0) + u32(0), "error: bytecode contains no entry function"},
        {kHeader + u32(1) + "\x03\x02" + showFirstConstant, "true"},
    };
    for (const auto& [image, expected] : cases) EXPECT_EQ(runImage(image), expected);

    // An unknown code in any instruction refuses the image before anything runs.
    const Program program =
        deserializeProgram(RubyVM().compileScript("def f(a)\n  a * 2 + 1\nend\nx = \"hello\"\nf(20)\n", "c"));
    EXPECT_EQ(describe(RubyVM().runBytecode(serializeProgram(program))), "41");
    for (size_t function = 0; function < program.functions.size(); ++function) {
        for (size_t index = 0; index < program.functions[function].instructions.size(); ++index) {
            // 26 directly follows 25, a code used in the listing above, and 255 is the largest
            // that one byte holds.
            for (const uint8_t code : {26, 255}) {
                // Damage goes into a copy, so that each round has exactly one bad instruction.
                Program damaged = program;
                damaged.functions[function].instructions[index].op = OpCode{code};
                EXPECT_EQ(describe(RubyVM().runBytecode(serializeProgram(damaged))),
                          "error: bytecode instruction code is not supported")
                    << "function " << function << ", instruction " << index << ", code " << int(code);
            }
        }
    }

    // An array has no encoding as a constant, so serializing has to throw instead of writing an
    // image.
    Program withArray;
    withArray.constants.push_back(RubyValue::makeArray());
    EXPECT_THROW(serializeProgram(withArray), ek::runtime_error);
}

struct Code {
    OpCode op;
    int32_t a = 0;
    int32_t b = 0;
};

// Runs hand-made code. An instruction's line is its index plus one.
std::string runCode(const std::vector<Code>& main, const std::vector<Code>& callee = {}) {
    // kSeven, kName and kFalse below are indexes into this constant list, so its order must match
    // them.
    Program program{"bad", {7, "name", false}, {}};
    // The callee is added even when it is empty, so function 1 exists in each program and 2 is the
    // first index out of range.
    for (const auto* code : {&main, &callee}) {
        auto& instructions = program.functions.emplace_back().instructions;
        for (const auto& [op, a, b] : *code)
            instructions.push_back({op, a, b, uint32_t(instructions.size() + 1)});
    }
    return describe(RubyVM().runBytecode(serializeProgram(program)));
}

constexpr Code kSeven = {PushConstant, 0};
constexpr Code kFalse = {PushConstant, 2};
constexpr int32_t kName = 1;

TEST(RoskImage, MachineChecksEveryOperand) {
    // The number in an error is that of the failing instruction: after `kSeven, {Pop}, kSeven`,
    // Add is the fourth and finds one value instead of two. A jump may go one past the end, so
    // with a single instruction 2 is the first bad target. A conditional target is checked only
    // when the jump is taken: 7 counts as true, so -1 does no harm there, while false makes it an
    // error. Loops that push on each round end in a stack overflow.
    const std::pair<std::vector<Code>, const char*> cases[] = {
        {{{PushConstant, 3}}, "error: bad:1: constant index is out of range"},
        {{{LoadName, -1}}, "error: bad:1: constant index is out of range"},
        {{kSeven, {StoreName, 0}, {Pop}}, "error: bad:2: constant is not a string"},
        {{{StoreName, kName}, {Pop}}, "error: bad:1: assignment requires a value"},
        {{{Pop}}, "error: bad:1: stack underflow"},
        {{kSeven, {Pop}, kSeven, {Add}}, "error: bad:4: stack underflow"},
        {{{Negate}}, "error: bad:1: stack underflow"},
        {{{JumpIfFalse, 1}}, "error: bad:1: stack underflow"},
        {{{Jump, 2}}, "error: bad:1: jump target is out of range"},
        {{kFalse, {JumpIfFalse, -1}}, "error: bad:2: conditional jump target is out of range"},
        {{kSeven, {JumpIfFalse, -1}}, "nil"},
        {{{Call, -1}}, "error: bad:1: argument count is invalid"},
        {{kSeven, {Call, 1}}, "error: bad:2: call stack is incomplete"},
        {{kSeven, {Call, INT_MAX}}, "error: bad:2: call stack is incomplete"},
        {{{MakeArray, -1}}, "error: bad:1: array element count is invalid"},
        {{kSeven, {MakeArray, 2}}, "error: bad:2: array literal is missing values"},
        {{{DefineFunction, kName, 2}, {LoadName, kName}, {Call}},
         "error: bad:3: function index is out of range"},
        {{kSeven, {Pop}, {Return}}, "nil"},
        {{kSeven, {Jump, 0}}, "error: bad:2: stack overflow"},
        {{kSeven, kFalse, {JumpIfFalse, 0}}, "error: bad:3: stack overflow"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(runCode(code), expected);

    const std::vector<Code> callIt = {{DefineFunction, kName, 1}, {LoadName, kName}, {Call}, {Return}};
    EXPECT_EQ(runCode(callIt, {{PushConstant, 9}, {Return}}), "error: bad:1: constant index is out of range");
    EXPECT_EQ(runCode(callIt, {{LoadName, 0}, {Return}}), "error: bad:1: global name constant is invalid");
}

}  // namespace
}  // namespace eskarn::ruby
