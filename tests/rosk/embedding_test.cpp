// What a host sees: values, globals, its own functions, files, and the memory that a run leaves behind.
#include <gtest/gtest.h>

#include "runtime/base/file.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"
#include "tests/rosk/scripts.h"

namespace eskarn::ruby {
namespace {

using Arguments = ek::vector<RubyValue>;

// Drives a RubyVM through its C++ interface and through scripts, and compares results as text, in
// which a failure starts with `error: `. Values, callbacks and bytecode files pass between host
// and script, and a test often runs another script after a failure to show that the interpreter
// still works. ProgramSandbox supplies the files. An AllocationLimit acts from its declaration to
// the end of its scope, so large values have to be built before it.
TEST(RoskEmbedding, GlobalsCrossInBothDirections) {
    RubyVM vm;
    RubyValue value = "untouched";
    EXPECT_FALSE(vm.getGlobal("list", value));
    EXPECT_EQ(hosted(RubyVM::valueToString(value)), "untouched");

    RubyValue::Array source = {1, "two", static_cast<const char*>(nullptr)};
    // The array is copied here: the 4 pushed onto `source` afterwards does not show up in `list`.
    const RubyValue list = source;
    source.push_back(4);
    vm.setGlobal("list", list);
    // The script inserts into the very array that the host's `list` refers to, so the host sees
    // 2.5. Assigning 7.99 only rebinds the script's global and leaves that array alone.
    EXPECT_EQ(run(vm, "table_insert(list, 2.5); list = 7.99"), "7.990000");
    EXPECT_EQ(hosted(list.toString()), "[1, two, , 2.500000]");

    ASSERT_TRUE(vm.getGlobal("list", value));
    EXPECT_EQ(value.asInteger(), 7);
    value = list;
    value = value.asArray()[1];
    EXPECT_EQ(hosted(value.asString()), "two");
}

TEST(RoskEmbedding, HostFunctionsFollowAMovedInterpreter) {
    RubyVM first;
    RubyVM* received = nullptr;
    // Returning the arguments as an array makes them visible in the result, so nested calls show
    // what each one received.
    bindCppFunctionToRubyVM(first, "probe", [&](RubyVM& vm, const Arguments& args) {
        received = &vm;
        return RubyValue(args);
    });
    // Covers move construction here and move assignment below, back into the object that was moved
    // from. The callback must be given the interpreter that is running now, not the one it was
    // bound to.
    RubyVM second = ek::move(first);
    EXPECT_EQ(run(second, "[probe(), probe(1, probe('a'))]"), "[[], [1, [a]]]");
    EXPECT_EQ(received, &second);
    first = ek::move(second);
    EXPECT_EQ(run(first, "probe()"), "[]");
    EXPECT_EQ(received, &first);
}

TEST(RoskEmbedding, HostErrorsReachTheScript) {
    RubyVM vm;
    vm.bindFunction("flag", [](RubyVM&, const Arguments& args) { return args[0].asBoolean(); });
    vm.bindFunction("array", [](RubyVM&, const Arguments& args) { return args[0].asArray(); });
    vm.bindFunction("map", [](RubyVM&, const Arguments& args) { return args[0].asMap(); });
    vm.setGlobal("hollow", makeFunctionValue(nullptr));
    // A function value that has a handle, but whose handle has no program; `hollow` has no handle
    // at all.
    vm.setGlobal("orphan", makeFunctionValue(makeScriptFunction("orphan", 0, nullptr)));
    // Under an intrinsic's name the callback is passed over.
    vm.bindFunction("error", [](RubyVM&, const Arguments&) { return 0; });

    const std::pair<const char*, const char*> cases[] = {
        {"flag(1)", "error: value is not boolean"},
        {"array(1)", "error: value is not an array"},
        {"pcall(map, 1)", "[false, value is not a map]"},
        {"hollow()", "error: test:1: function handle is empty"},
        {"pcall(hollow)", "[false, pcall function handle is empty]"},
        {"orphan()", "error: test:1: script function program is missing"},
        {"error('raised')", "error: raised"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(run(vm, source), expected);

    // An int is not an error of the interpreter, so pcall does not turn it into a result and it
    // leaves run() as a C++ exception, with the 1 of the unfinished array already evaluated.
    vm.bindFunction("foreign", [](RubyVM&, const Arguments&) -> RubyValue { throw 42; });
    EXPECT_THROW(run(vm, "[1, pcall(foreign)]"), int);
    EXPECT_EQ(run(vm, "flag(true)"), "true");
}

TEST(RoskEmbedding, StringsAreBytes) {
    RubyVM vm;
    // `s` is the bytes 6E C3 A9: three bytes but two characters, and a lone continuation byte
    // counts as none. string_byte counts from 1, so position 2 gives C3, which is 195. The
    // comparison with `nz` is decided by 195 against 122; as a signed char C3 would be negative
    // and the answer false.
    EXPECT_EQ(
        run(vm, "s = 'n\xC3\xA9'; [len(s), utf8_len(s), utf8_len('\x80'), string_byte(s, 2), s > 'nz']"),
        "[3, 2, 0, [195], true]");
    EXPECT_EQ(run(vm, "string_upper(s)"), "N\xC3\xA9");
    EXPECT_EQ(run(vm, "\xC3"), "error: test:1:1: unexpected character '\xC3'");
    // The length is passed because a plain C string would end before the zero byte. That byte
    // counts in len() and keeps to_number() from reading the text as 1.
    vm.setGlobal("nul", ek::string("1\0", 2));
    EXPECT_EQ(run(vm, "[len(nul + nul), to_number(nul)]"), "[4, nil]");
}

TEST(RoskEmbedding, BytecodeFilesRunUnderTheirChunkName) {
    host::ProgramSandbox sandbox;
    ASSERT_TRUE(RubyVM().writeBytecodeFile("def f(x)\nreturn 1 / x end; f(4)", "a.erbc", "origin", nullptr));
    RubyVM vm;
    EXPECT_EQ(describe(runRubyBytecodeFile(vm, "a.erbc")), "0.250000");
    // The chunk name stored in the file is reported, not `test`, the chunk that makes the call. It
    // also shows that f outlives the run that defined it.
    EXPECT_EQ(run(vm, "f(0)"), "error: origin:2: division by zero");

    sandbox.files["empty"] = "";
    EXPECT_EQ(describe(runRubyScriptFromBytecodeFile(vm, "empty")), "error: bytecode file is too small");
    EXPECT_EQ(describe(vm.runBytecodeFile("none")), "error: unable to open bytecode file: none");
}

TEST(RoskEmbedding, AFailedBytecodeFileIsReported) {
    host::ProgramSandbox sandbox;
    sandbox.files["old"] = "kept";
    RubyVM vm;
    // Writes twice, because the error pointer may be null and the failure must then still be
    // returned.
    const auto errorOfWriting = [&](const char* source, const char* path) {
        ek::string error;
        EXPECT_FALSE(vm.writeBytecodeFile(source, path, "c", nullptr));
        EXPECT_FALSE(vm.writeBytecodeFile(source, path, "c", &error));
        return hosted(error);
    };
    EXPECT_EQ(errorOfWriting("(", "old"), "c:1:2: expected expression");
    sandbox.read_only = true;
    EXPECT_EQ(errorOfWriting("1", "old"), "unable to write bytecode output file: old");
    EXPECT_EQ(sandbox.files["old"], "kept");

    // Opening for writing fails only for want of a file record. The compiler's function list is as large.
    const host::AllocationLimit noFileRecord(sizeof(EKFSFile) - 1, /*granted=*/1);
    ek::string error;
    // The sandbox is still read-only, so the message tells the stages apart: had the file been
    // opened, the error would speak of writing.
    EXPECT_FALSE(vm.writeBytecodeFile("1", "new", "c", &error));
    EXPECT_EQ(hosted(error), "unable to open bytecode output file: new");
}

TEST(RoskEmbedding, ExhaustedMemoryIsAnErrorThatChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"v = [1]; table_set(v, 1000000, 0)", "error: table_set array index is out of range"},
        {"v = 'x'; while true do v = v + v end", "error: out of memory while building a string"},
        {"v = []; while true do table_insert(v, 0) end", "error: out of memory while growing an array"},
        {"v = [1]; while true do v = v + v end", "error: out of memory while joining arrays"},
    };
    RubyVM vm;
    const host::AllocationLimit limit(100'000);
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(run(vm, source), expected);
        // `v` must keep its last complete value. The string doubles from 1, so it can be at most
        // 65,536 long: the next step, 131,072, is beyond the limit.
        EXPECT_EQ(run(vm, "len(v) > 0 and len(v) < 100000"), "true") << source;
    }
}

TEST(RoskEmbedding, BuiltinsSurviveValuesTooLargeToCopy) {
    RubyVM vm;
    // `s` doubles from 2 to 262,144 bytes, too large to copy under the limit below. `code` is
    // 20,000 bytes and can be copied, but its 10,000 statements are too many to compile, which is
    // why load() appears twice with different messages.
    run(vm, "s = '1;'; while len(s) < 200000 do s = s + s end; code = string_sub(s, 1, 20000)");
    run(vm,
        "a = []; table_set(a, 20000, 0); m = map_new(); while len(m) < 16384 do table_set(m, len(m), 0) end");
    const std::pair<const char*, const char*> cases[] = {
        {"string_upper(s)", "building a string"},
        {"string_sub(s, 2)", "building a string"},
        {"string_match(s, s)", "building a string"},
        {"to_number(s)", "building a string"},
        {"error(s)", "building a string"},
        {"load(s)", "building a string"},
        {"load(code)", "compiling"},
        {"string_gmatch(s, ';')", "listing matches"},
        {"keys(a)", "listing keys"},
        {"keys(m)", "listing keys"},
        {"table_sort(a)", "sorting"},
        {"table_set(m, 'one more', 0)", "growing a map"},
    };
    const host::AllocationLimit limit(100'000);
    for (const auto& [source, activity] : cases) {
        EXPECT_EQ(run(vm, source), std::string("error: out of memory while ") + activity) << source;
    }
    // Overwriting key 7 needs no growth, and the count shows that 'one more' was not added.
    // string_gsub can still work through `s`, since its result is empty.
    EXPECT_EQ(run(vm, "[table_set(m, 7, 'kept'), len(m), len(string_gsub(s, '1;', ''))]"),
              "[kept, 16384, 0]");
}

// The machine releases nothing while an error passes through it, and catches up afterwards.
TEST(RoskEmbedding, ErrorsLeakNothing) {
    const size_t before = host::heap_bytes_in_use();
    {
        RubyVM vm;
        // Each level holds a map, an array and the start of an unfinished array when the stack
        // overflows.
        run(vm, "def dive(s) m = map_new(); table_set(m, s, [dive]); [s + 1, dive(s)] end");
        EXPECT_EQ(run(vm, "[[1], pcall(dive, 'a')[0], dive('b')]"), "error: test:1: stack overflow");
        EXPECT_EQ(run(vm, "len([[1]], 'x' + 1)"), "error: len expects exactly 1 argument");
    }
    // Compared only after the block has destroyed the interpreter, so whatever it still owned is
    // released by then.
    EXPECT_EQ(host::heap_bytes_in_use(), before);
}

}  // namespace
}  // namespace eskarn::ruby
