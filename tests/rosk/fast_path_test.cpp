// Which functions take the fast path, and that they behave there as they do on the machine.
#include <gtest/gtest.h>

#include "rosk/program.h"
#include "tests/rosk/scripts.h"

namespace eskarn::ruby {
namespace {

// Compiles small functions, reads the FastMode that the compiler recorded for them, and checks
// that this mode does not change results. define() makes the function's name the last expression
// of its script, so that the run returns the function value and its handle leads to the compiled
// entry. Redefining a name replaces the function, which lets one interpreter serve a whole table
// of bodies.
FastMode define(RubyVM& vm, const std::string& name, const std::string& body) {
    const std::string source = "def " + name + "(a, b) " + body + " end; " + name;
    const RubyResult result = vm.runScriptString(source.c_str(), "test");
    const RubyFunctionHandle& handle = *result.value.functionHandle();
    return handle.program->functions[handle.functionIndex].fastMode;
}

// The first term is already in place, so sumOfTerms(3) gives `return a + a + a`.
std::string sumOfTerms(int count) {
    std::string body = "return a";
    while (--count > 0) body += " + a";
    return body;
}

TEST(RoskFastPath, AcceptsExactlyTwoShapes) {
    // Accepted are a lone return, even without a value, and one `if` that only calls error() with
    // a literal text, followed by a return. The sums of 200 and 201 terms mark the size limit.
    const std::pair<std::string, FastMode> cases[] = {
        {"return [a, -b * 2, not global]", FastMode::Expression},
        {"return", FastMode::Expression},
        {sumOfTerms(200), FastMode::Expression},
        {"if a < 0 then error('no') end; return a * 2", FastMode::Guarded},
        {sumOfTerms(201), FastMode::None},
        {"a + b", FastMode::None},
        {"return a[0]", FastMode::None},
        {"return a and b", FastMode::None},
        {"return len(a)", FastMode::None},
        {"a = 1; return a", FastMode::None},
        {"if a then error('no') end; b", FastMode::None},
        {"if a then error('no' + b) end; return b", FastMode::None},
        {"if a then error(5) end; return b", FastMode::None},
        {"if a then error('no', 'no') end; return b", FastMode::None},
        {"if a then puts('no') end; return b", FastMode::None},
        {"if a or b then error('no') end; return b", FastMode::None},
        {"if a then error('no') else return b end", FastMode::None},
        {"while a do error('no') end; return b", FastMode::None},
        {"if a then error('no') end; if b then error('no') end; return b", FastMode::None},
    };
    RubyVM vm;
    for (const auto& [body, mode] : cases) EXPECT_EQ(define(vm, "f", body), mode) << body;
}

TEST(RoskFastPath, AgreesWithTheMachine) {
    // `missing` and `-a` can both fail, and they appear in either order to check that both paths
    // report the same error first.
    std::vector<std::string> bodies = {"return [-a, !b]", "return missing + -a", "return -a + missing",
                                       "return\t(a + global) * (b - 1)",
                                       "if a == b\nerror('same') end\nreturn a / b"};
    for (const char* op : {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">="}) {
        bodies.push_back(std::string("return a ") + op + " b");
    }
    const std::string operands[] = {"0",   "-1",  "7",  "9223372036854775807 + 1", "2.5", "true",
                                    "nil", "'s'", "[1]"};

    RubyVM vm;
    vm.setGlobal("global", 3);
    for (const std::string& body : bodies) {
        ASSERT_NE(define(vm, "fast", body), FastMode::None) << body;
        // The leading `nil; ` fits neither accepted shape, so the same body runs on the machine.
        // It adds no line break, which keeps line numbers in errors equal. Without these two
        // assertions the comparison could pit one path against itself.
        ASSERT_EQ(define(vm, "slow", "nil; " + body), FastMode::None) << body;
        for (const std::string& a : operands) {
            for (const std::string& b : operands) {
                const std::string arguments = "(" + a + ", " + b + ")";
                EXPECT_EQ(run(vm, "fast" + arguments), run(vm, "slow" + arguments)) << body << arguments;
            }
        }
    }
}

TEST(RoskFastPath, ReadsGlobalsAfreshAndCountsArguments) {
    RubyVM vm;
    define(vm, "f", "return count");
    // `first` keeps the 1 read by the earlier call.
    EXPECT_EQ(run(vm, "count = 1; first = f(0, 0); count = 2; [first, f(0, 0)]"), "[1, 2]");
    EXPECT_EQ(run(vm, "f(0)"), "error: test:0: function 'f' expected 2 arguments but received 1");
}

}  // namespace
}  // namespace eskarn::ruby
