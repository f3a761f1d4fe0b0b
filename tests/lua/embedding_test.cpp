// What only a host program can reach: public values, globals, host functions and ELBC containers.

#include <gtest/gtest.h>

#include <string>

#include "runtime/ek/exception.h"
#include "tests/lua/lua_test.h"

namespace eskarn::lua {
namespace {

using Embedding = LuaTest;
using Arguments = ek::vector<LuaValue>;

// Only ek::exception is turned into its message; anything else escapes and fails the test.
// "nothing" makes a missing exception readable in the failure.
template <class Action>
std::string thrownBy(Action action) {
    try {
        action();
    } catch (const ek::exception& error) {
        return error.what();
    }
    return "nothing";
}

TEST_F(Embedding, AccessorsConvertNumbersAndRefuseOtherKinds) {
    // Fractions are cut off towards zero, so -2.9 gives -2 and not -3. A boolean counts as a
    // number, but a number is refused as a boolean. Zero is true, as in Lua, and a null C string
    // becomes an empty string rather than nil.
    EXPECT_EQ(LuaValue(5).asFloat(), 5.0);
    EXPECT_EQ(LuaValue(-2.9).asInteger(), -2);
    EXPECT_EQ(LuaValue(true).asInteger(), 1);
    EXPECT_TRUE(LuaValue(0).isTruthy());
    EXPECT_FALSE(LuaValue(false).isTruthy());
    EXPECT_TRUE(LuaValue(static_cast<const char*>(nullptr)).asString().empty());

    EXPECT_EQ(thrownBy([] { LuaValue("1").asFloat(); }), "value is not numeric");
    EXPECT_EQ(thrownBy([] { LuaValue(1).asBoolean(); }), "value is not boolean");
    EXPECT_EQ(thrownBy([] { LuaValue().asString(); }), "value is not a string");
    EXPECT_EQ(thrownBy([] { LuaValue::makeMap().asArray(); }), "value is not an array");
    EXPECT_EQ(thrownBy([] { LuaValue::makeArray().asMap(); }), "value is not a map");
    EXPECT_EQ(thrownBy([] { LuaValue().asFunction(); }), "value is not a function");
}

TEST_F(Embedding, GlobalsAreCopiedInAndOut) {
    LuaValue map = LuaValue::makeMap();
    // Keys that read as integers turn into integer keys: " 1" and "+2" become 1 and 2, which is
    // why #t is 2. "1.5" and the number too large for an integer stay strings. The null in the
    // list leaves a gap, so it comes back as a map with keys 1 and 3.
    for (const char* key : {"x", "+2", " 1", "1.5", "", "99999999999999999999"}) map.asMap()[key] = key;
    map.asMap()["list"] = Arguments{1, nullptr, 2.5};
    vm.setGlobal("t", map);
    EXPECT_EQ(run("t.x = nil; return #t, t['1.5'], t['99999999999999999999'], t.list"),
              "[2, 1.5, 99999999999999999999, {1: 1, 3: 2.500000}]");
    // The script set t.x to nil, but only in its own copy.
    EXPECT_TRUE(map.asMap().contains("x"));

    // A failed getGlobal must leave its output alone, both for an unknown name and for a table
    // holding something that cannot leave the interpreter, such as an open file.
    LuaValue out = 7;
    run("holder = {io.stdout}");
    EXPECT_FALSE(vm.getGlobal("holder", out));
    EXPECT_FALSE(vm.getGlobal("unknown", out));
    EXPECT_EQ(out.asInteger(), 7);
    run("holder[1] = 'fine now'");
    ASSERT_TRUE(vm.getGlobal("holder", out));
    EXPECT_STREQ(out.toString().c_str(), "[fine now]");
}

TEST_F(Embedding, AFunctionKeepsItsIdentityAndItsLocalsWhileOnlyTheHostHoldsIt) {
    const LuaValue counter =
        vm.runScriptString("local n = 0; return (function() n = n + 1; return n end)", "c").value;
    // Passing the same handle in twice must give one function, not two wrappers, or a == b would
    // be false. Once a and b are nil, only the host's handle keeps n alive, and the next call
    // returns 2 because n was not lost.
    vm.setGlobal("a", counter);
    vm.setGlobal("b", counter);
    EXPECT_EQ(run("local same, first = a == b, a(); a, b = nil; return same, first"), "[true, 1]");
    vm.setGlobal("a", counter);
    EXPECT_EQ(run("return a()"), "2");

    vm.setGlobal("a", ek::shared_ptr<LuaFunctionHandle>());
    EXPECT_EQ(run("a()"), "failed c:1: attempt to call an empty function");
}

TEST_F(Embedding, HostFunctionsFollowAMovedInterpreter) {
    LuaVM first;
    bindCppFunctionToLuaVM(first, "h", [&](LuaVM& caller, const Arguments& arguments) -> LuaValue {
        // The function was bound to the interpreter that has since been moved from. It must be
        // handed the one it now runs in, not a remembered address of the old one.
        EXPECT_EQ(&caller, &vm);
        if (arguments.empty()) throw ek::runtime_error("boom");
        return arguments;
    });
    vm = LuaVM(ek::move(first));
    EXPECT_EQ(run("return h(1, {a = true})[2].a"), "true");
    // An uncaught host error gains the position of the call, here the third line after two line
    // breaks. Through pcall it carries only the function's name.
    EXPECT_EQ(run("\n\nh()"), "failed c:3: h: boom");
    EXPECT_EQ(run("return pcall(h)"), "[false, h: boom]");
    EXPECT_EQ(run("h(io.stdout)"), "failed value cannot be bridged out of EskarnLua");
}

TEST_F(Embedding, ARunInsideARunLeavesTheOuterOneIntact) {
    // Runs a second script on the interpreter that is still busy with the first. A failure inside
    // comes back as an ordinary string, so pcall around eval reports true.
    vm.bindFunction("eval", [](LuaVM& caller, const Arguments& arguments) {
        const LuaResult result = caller.runScriptString(arguments[0].asString(), "inner");
        return result.success ? result.value : LuaValue(result.error);
    });
    // Reads the outer local before and after the inner run, which adds a local and a new global of
    // its own. Had the inner run disturbed the outer variables, the last value would differ.
    EXPECT_EQ(run("local a = 1; return a, eval('local b = 2; brandNew = b; return b'), a"), "[1, 2, 1]");
    EXPECT_EQ(run("return pcall(eval, 'error(5)')"), "[true, inner:1: 5]");
    EXPECT_EQ(run("function f() return eval('type()') end return f()"), "type expects 1 argument");
    EXPECT_EQ(run("return eval('break')"), "inner:1: break outside a loop");
    EXPECT_EQ(run("for i = 1, 9 do last = i; eval('break') end return last"), "1");
}

TEST_F(Embedding, ExitIsRequestedForOneRunAndNotByANegativeCode) {
    // The code is cut to an integer and then to its low 32 bits: 4294967299 is 2^32 + 3, which
    // leaves 3.
    const LuaResult exit = vm.runScriptString("os.exit(4294967299.9)", "c");
    EXPECT_TRUE(exit.success && exit.exitRequested);
    EXPECT_EQ(exit.exitCode, 3);
    EXPECT_FALSE(vm.runScriptString("x = 1", "c").exitRequested);
    // A code is no position: beyond the integer range it is the lowest integer, whose low 32 bits are 0.
    const LuaResult huge = vm.runScriptString("os.exit(100000000000000000000.0)", "c");
    EXPECT_TRUE(huge.exitRequested);
    EXPECT_EQ(huge.exitCode, 0);

    // A negative code does not ask for an exit and becomes the value of the script instead.
    const LuaResult negative = vm.runScriptString("os.exit(-2)", "c");
    EXPECT_FALSE(negative.exitRequested);
    EXPECT_EQ(negative.value.asInteger(), -2);
}

LuaBytecode bytesOf(std::string_view text) {
    LuaBytecode bytes;
    // The cast keeps bytes from 0x80 up, such as the 0xFF in the cases below, from being taken for
    // negative numbers where char is signed.
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

TEST_F(Embedding, ContainersHaveAFixedLayoutAndAreCheckedWhenRead) {
    using namespace std::literals;
    // The signature, then the version as four bytes with the lowest first, then the name and the
    // source, each behind a length of four bytes. "\10" is octal for 8, the length of error(7).
    // The s suffix is needed because a plain literal would end at its first zero byte.
    const std::string image = "ELBC\1\0\0\0\1\0\0\0n\10\0\0\0error(7)"s;
    EXPECT_TRUE(vm.compileScript("error(7)", "n") == bytesOf(image));

    // Bytes after the source are ignored. The cuts at 8 and 16 fall before the first length and
    // inside the second. The other version differs only in its highest byte, so all four must be
    // checked. The length 0xFFFFFFFF must be refused without a sum that overflows.
    const std::pair<std::string, const char*> cases[] = {
        {image + "trailing", "n:1: 7"},
        {image.substr(0, 7), "bytecode file is too small"},
        {"X" + image.substr(1), "invalid EskarnLua bytecode header"},
        {"ELBC\1\0\0\1"s + image.substr(8), "unsupported EskarnLua bytecode version"},
        {image.substr(0, 8), "bytecode is truncated"},
        {image.substr(0, 16), "bytecode is truncated"},
        {image.substr(0, image.size() - 1), "bytecode string exceeds file size"},
        {image.substr(0, 8) + "\xFF\xFF\xFF\xFF", "bytecode string exceeds file size"},
    };
    for (const auto& [bytes, error] : cases)
        EXPECT_STREQ(vm.runBytecode(bytesOf(bytes)).error.c_str(), error);
}

TEST_F(Embedding, ContainerFiles) {
    ek::string error = "untouched";
    ASSERT_TRUE(vm.writeBytecodeFile("return 6 * 7", "good.elbc", "n", &error));
    EXPECT_STREQ(error.c_str(), "untouched");
    EXPECT_EQ(describe(runLuaScriptFromBytecodeFile(vm, "good.elbc")), "42");

    // Source that does not compile must not leave a file behind, which the two failed attempts to
    // open it confirm.
    EXPECT_FALSE(vm.writeBytecodeFile("return (", "bad.elbc", "n", &error));
    EXPECT_STREQ(error.c_str(), "n:1:9: expected expression");
    EXPECT_EQ(describe(vm.runBytecodeFile("bad.elbc")), "failed failed to open file: bad.elbc");
    EXPECT_EQ(describe(vm.runScriptFile("bad.elbc")), "failed unable to open script file: bad.elbc");
}

TEST_F(Embedding, AVolumeThatRefusesTheDataIsReported) {
    sandbox.read_only = true;
    // The write itself succeeds because the data is held back until the file is closed, so close
    // is where the failure shows. Afterwards the file counts as closed, and closing it again
    // succeeds.
    EXPECT_EQ(run("f = io.open('x', 'w'); f:write('data'); return f:close()"), "[nil, failed to write file]");
    EXPECT_EQ(run("return f:close(), f:write('more')"), "[true, nil, file is not open]");

    ek::string error;
    EXPECT_FALSE(vm.writeBytecodeFile("return", "x.elbc", "n", &error));
    EXPECT_STREQ(error.c_str(), "failed to write file: x.elbc");
    EXPECT_FALSE(vm.writeBytecodeFile("return", "x.elbc", "n", nullptr));
}

TEST_F(Embedding, AFileHeldByACycleIsWrittenWhenTheInterpreterEnds) {
    // The table refers to itself, so setting t to nil leaves it unreachable with the file still
    // open inside. Only the end of the interpreter can write it out.
    run("io.open('gone', 'w'):close(); t = {io.open('held.lua', 'w')}; t.t = t; t[1]:write('return 1'); t = "
        "nil");
    run("later = io.open('later', 'w')");
    // Assigning a new interpreter ends the old one. The new one then runs the file to show that
    // its content arrived.
    vm = LuaVM();
    EXPECT_EQ(describe(vm.runScriptFile("held.lua")), "1");
}

TEST_F(Embedding, EveryFileLeftOpenIsWrittenWhenTheInterpreterEnds) {
    // Among many that are closed or dropped on the way.
    run("kept = {}; for i = 1, 100 do local f = io.open('f' .. i, 'w'); f:write('return ', i); "
        "if i % 3 == 1 then f:close() elseif i % 3 == 2 then kept[i] = f end end");
    vm = LuaVM();
    // Covers all three fates: 1 and 100 were closed, 2, 50 and 98 are still held in kept, and 3
    // and 99 were dropped while open. Each file returns its own number, so mixed-up contents would
    // show.
    for (const int i : {1, 2, 3, 50, 98, 99, 100}) {
        EXPECT_EQ(describe(vm.runScriptFile(("f" + std::to_string(i)).c_str())), std::to_string(i));
    }
}

}  // namespace
}  // namespace eskarn::lua
