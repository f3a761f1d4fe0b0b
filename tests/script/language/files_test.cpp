// Script files and ESBC files.
#include <fstream>

#include "tests/script/language/interpreter_fixture.h"

namespace eskarn::script {
namespace {

using namespace std::string_literals;

// Checks the bytes of ESBC files, the refusal of damaged ones, and how script files are found,
// read and compiled again. word gives the four bytes of a number in the host's own order, and text
// puts such a length before its bytes; from these the tests spell out files by hand. serialized
// and deserialized carry a BytecodeProgram to bytes and back, so a program damaged in memory runs
// as one read from a file. The ScriptFiles tests change the sandbox's files between runs of one
// Session.
std::string word(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string text(const std::string& value) {
    return word(value.size()) + value;
}

std::string serialized(const BytecodeProgram& program) {
    const ek::vector<uint8_t> bytes = EskarnScript::serializeBytecode(program);
    return std::string(bytes.begin(), bytes.end());
}

BytecodeProgram deserialized(Session& session, const std::string& bytes) {
    return session.vm.deserializeBytecode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                          "f");
}

// The count of tokens, then each one: 4 + 9 + 5 + 5 + 5 = 28 bytes.
const std::string kPrintTokens = word(4) + text("print") + text("(") + text("1") + text(")");
// Without the s suffix a literal would end at its zero byte and add nothing. The closing 24 bytes
// are six zero words, the counts of record tables that this program leaves empty.
const std::string kPrintTables = word(1) + "\0"s + word(0) + word(0) +  // one RunLine
                                 word(1) + word(0) + word(1) + "\0"s +  // one chunk
                                 std::string(24, '\0');
const std::string kPrintFile =
    "ESBC\6\0"s + text("") + text("") + word(1) + text("print(1)") + word(0) + kPrintTokens + kPrintTables;

TEST(Esbc, WritesTheDocumentedLayout) {
    Session session;
    EXPECT_EQ(kPrintFile.size(), 112u);
    EXPECT_EQ(serialized(session.vm.compileToBytecode("print(1)")), kPrintFile);

    // Chunks are numbered from the outside in; instructions and records come from the inside out.
    const auto program =
        session.vm.compileToBytecode("function f(); while a; local b = 1; end; end", "d/e/f.es");
    // Stands at the head of the file and again in the function's record at its end.
    const std::string origin = text("d/e") + text("d/e/f.es");
    const auto instruction = [](char op, uint32_t a) { return op + word(a) + word(0); };
    const auto chunk = [](uint32_t first, char hasLocals) { return word(first) + word(1) + hasLocals; };
    // Chunk 0 starts at instruction 2, the function declaration; chunk 1, its body, at 1, the
    // while loop; chunk 2 at 0, the local, and is the one with hasLocals set.
    const std::string tables = word(3) + instruction(1, 2) + instruction(3, 0) + instruction(7, 0) +  //
                               word(3) + chunk(2, 0) + chunk(1, 0) + chunk(0, 1) +                    //
                               word(0) + word(1) + word(1) + word(2) + word(0) + word(0) + word(0) +  //
                               word(1) + word(0) + word(1) + word(1) + word(4) + origin;
    EXPECT_TRUE(serialized(program).starts_with("ESBC\6\0"s + origin));
    EXPECT_TRUE(serialized(program).ends_with(tables));
}

// kernel_bytecode.transcript has the kernel run it.
TEST(Esbc, StillWritesTheFileThatTheKernelIsTestedWith) {
    // A file that cannot be opened reads as empty and fails the comparison.
    std::ifstream file(KELMORA_SOURCE_DIR "/tests/script/language/squares.esbc", std::ios::binary);
    const char* source = "function square(n)\n  return n * n\nend\nfor i = 1, 3; print(square(i)); end";
    EXPECT_EQ(serialized(Session().vm.compileToBytecode(source)),
              std::string(std::istreambuf_iterator<char>(file), {}));
}

TEST(Esbc, ReadsOlderVersionsAndIgnoresTrailingBytes) {
    Session session;
    // Both older layouts lack the word between source lines and tokens, and version 4 has one text
    // in its head instead of two. Writing them out again gives version 6, with the gaps filled as
    // a fresh compile fills them.
    const std::string rest = word(1) + text("print(1)") + kPrintTokens + kPrintTables + "extra";
    EXPECT_EQ(serialized(deserialized(session, "ESBC\4\0"s + text("") + rest)), kPrintFile);
    EXPECT_EQ(serialized(deserialized(session, "ESBC\5\0"s + text("") + text("") + rest)), kPrintFile);
}

TEST(Esbc, RefusesDamagedFiles) {
    Session session;
    const auto refusal = [&](const std::string& bytes) {
        return failureOf([&] { deserialized(session, bytes); });
    };
    // Even a prefix that ends inside the magic counts as truncated, not as bad magic.
    for (size_t size = 0; size < kPrintFile.size(); ++size) {
        EXPECT_EQ(refusal(kPrintFile.substr(0, size)), "Invalid bytecode file (truncated): f") << size;
    }
    // Announces 4294967295 lines and holds none; the reader has to notice the end of the data
    // before making room for them fails in other words.
    EXPECT_EQ(refusal("ESBC\6\0"s + text("") + text("") + word(UINT32_MAX)),
              "Invalid bytecode file (truncated): f");
    // Nothing follows the magic here, or the version below, so each must be checked before more is
    // read, or the answer would be truncated.
    EXPECT_EQ(refusal("ESBD"), "Invalid bytecode file (bad magic): f");
    EXPECT_EQ(refusal("ESBC\7\0"s), "Unsupported bytecode version: 7");
    EXPECT_EQ(refusal("ESBC\1\0"s), "Unsupported bytecode version: 1");

    // An unknown opcode in any instruction refuses the file, before anything runs.
    const BytecodeProgram program = session.vm.compileToBytecode("error('ran'); if true; error('ran'); end");
    for (size_t index = 0; index < program.instructions.size(); ++index) {
        for (const uint8_t code : {10, 255}) {
            // A fresh copy each time, so that just one instruction is bad, be it inside the if or
            // the if itself.
            BytecodeProgram damaged = program;
            damaged.instructions[index].op = BytecodeOpcode{code};
            EXPECT_EQ(refusal(serialized(damaged)), "Invalid bytecode file (unknown opcode): f") << index;
        }
    }
}

TEST(Esbc, ChecksIndicesAsItRuns) {
    const struct {
        void (*damage)(BytecodeProgram&);
        const char* failure;
    } cases[] = {
        {[](auto& p) { p.ifGroups[0].branches[0].bodyChunk = 0; }, "Invalid bytecode chunk index"},
        {[](auto& p) { p.ifGroups[0].branches[0].bodyChunk = 9; }, "Invalid bytecode chunk index"},
        {[](auto& p) { p.chunks[1].instructionCount = UINT32_MAX; }, "Bytecode chunk range is out of bounds"},
        {[](auto& p) { p.instructions[0].a = 9; }, "Bytecode line index out of range"},
        {[](auto& p) { p.instructions[1].a = 9; }, "Bytecode if-group index out of range"},
    };
    for (const auto& test : cases) {
        Session session;
        // The body's instructions come first, so instruction 0 is the error call and instruction 1
        // the if.
        BytecodeProgram program = session.vm.compileToBytecode("if true; error('ran'); end");
        test.damage(program);
        EXPECT_EQ(failureOf([&] { session.vm.runBytecode(deserialized(session, serialized(program))); }),
                  test.failure);
    }
}

TEST(Esbc, ChecksEveryKindOfBlock) {
    const struct {
        const char *source, *table;
    } cases[] = {
        {"while true; end", "while-loop"},
        {"repeat; until false", "repeat-loop"},
        {"for i = 1, 2; end", "numeric-for"},
        {"for v in [1]; end", "generic-for"},
        {"function f(); end; f()", "function-declaration"},
    };
    for (const auto& test : cases) {
        Session session;
        const auto failure = [&](const BytecodeProgram& program) {
            return failureOf([&] { session.vm.runBytecode(deserialized(session, serialized(program))); });
        };
        BytecodeProgram program = session.vm.compileToBytecode(test.source);
        // Each body is empty, so instruction 0 is the block itself; its table holds one record, so
        // index 1 is just past the end.
        program.instructions[0].a = 1;
        EXPECT_EQ(failure(program), "Bytecode "s + test.table + " index out of range");

        // The block becomes its own body.
        program.instructions[0].a = 0;
        // The record still names chunk 1, an index in range, so a range check alone would let the
        // block enter itself without end.
        program.chunks[1] = program.chunks[0];
        EXPECT_EQ(failure(program), "Invalid bytecode chunk index") << test.source;
    }
}

TEST(Esbc, ReportsFilesThatCannotBeUsed) {
    Session session;
    session.machine.read_only = true;
    EXPECT_EQ(failureOf([&] { EskarnScript::saveBytecode({}, "a.esbc"); }),
              "Failed to write bytecode file: a.esbc");
    EXPECT_EQ(failureOf([&] { session.vm.loadBytecode("a.esbc"); }),
              "Failed to open bytecode file for reading: a.esbc");
}

TEST(ScriptFiles, AreCompiledAgainOnlyWhenTheirTextChanges) {
    Session session;
    session.machine.files["a.es"] = "40 + 1";
    EXPECT_EQ(session.run("old = loadFile('a.es'); print([old(), old == loadFile('a.es')])"), "[41, true]\n");
    // old keeps the code it was compiled from and still gives 41, while a new load sees 42.
    session.machine.files["a.es"] = "40 + 2";
    EXPECT_EQ(session.run("print([old(), runFile('a.es')])"), "[41, 42]\n");
    session.machine.files["a.es"] = "while true";
    // loadFile hands back a compile error as its second value; the missing file below ends the
    // script instead.
    EXPECT_EQ(session.run("f, m = loadFile('a.es'); print([f, m])"),
              "[not, Missing 'end' for while block]\n");
    EXPECT_EQ(session.run("runFile('b.es')"), "Failed to open script file: b.es");
    EXPECT_EQ(session.run("runFile(5)"), "loadFile(path) requires a script path string");
}

TEST(ScriptFiles, CanBeReadAsText) {
    Session session;
    session.vm.pushFunction("read",
                            [&](Arguments arguments) { return session.vm.readScriptFile(arguments); });
    // The name b.es is found from lib/a.es, in that script's folder, but not from the top-level
    // script that asks next.
    session.machine.files = {{"lib/a.es", "print(read('b.es'))"}, {"lib/b.es", "not run"}};
    EXPECT_EQ(session.run("runFile('lib/a.es'); read('b.es')"), "not run\nFailed to open script file: b.es");
    EXPECT_EQ(session.run("read()"), "Expected a script path string");
}

TEST(ScriptFiles, AreFoundFromTheScriptThatNamesThem) {
    Session session;
    auto& files = session.machine.files;
    // The function is called after its file has finished, and still searches from there.
    files["x/Resources/game/main.es"] = "function find(); return runFile('ast/scripts/m.es'); end";
    session.run("runFile('/x/Resources/game/main.es')");
    EXPECT_EQ(session.run("find()"), "Failed to open script file: /x/Resources/game/ast/scripts/m.es");

    // Each candidate is preferred to those before it.
    for (const std::string path : {"x/Resources/scripts/m.es", "x/Resources/ast/scripts/m.es",
                                   "x/Resources/game/ast/scripts/m.es", "ast/scripts/m.es"}) {
        // Each file returns its own path, and those of earlier rounds stay, so find() must choose
        // the new one over them.
        files[path] = "'" + path + "'";
        EXPECT_EQ(session.run("print(find())"), path + "\n");
    }

    // Resources must match as a whole folder name: n.es exists under x/Resources, but a script in
    // ResourcesOld must not get it.
    files["x/ResourcesOld/main.es"] = "runFile('n.es')";
    files["x/Resources/n.es"] = "0";
    EXPECT_EQ(session.run("runFile('/x/ResourcesOld/main.es')"),
              "Failed to open script file: /x/ResourcesOld/n.es");
}

}  // namespace
}  // namespace eskarn::script
