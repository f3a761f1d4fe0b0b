// Where errors are reported, in texts that are too long or have too many lines to be typed at the prompt.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/checked_heap.h"
#include "tests/lua/lua_test.h"

namespace eskarn::lua {
namespace {

// Feeds Lua source to the fixture's run() and compares the text it returns. Fixed tables of Case
// pairs cover messages and positions, while sources too large to write out are built with
// repeated() and probe nesting, stack use and list length. Each test has its own interpreter, but
// the sources within one test share it, so globals set by one case are still there for the next.
// The last test compares no text: it runs each source twice and compares heap use.
struct Case {
    const char* source;
    // Holds the message without its `failed c:` prefix, which the loops add: `failed ` comes from
    // describe() and `c` is the chunk name that run() gives.
    const char* error;
};

using Errors = LuaTest;

TEST_F(Errors, SyntaxErrorsNameTheirLineAndColumn) {
    // Columns count from 1, and a tab or carriage return takes one column without starting a line:
    // in the second case `\t`, `\r`, `2` and a space fill columns 1 to 4, so `^` is at 2:5. Line
    // breaks inside strings do count, which puts the end of `x = 'a\nb' [[\n]] ` at 3:4.
    const Case cases[] = {
        {"a~b", "1:2: unexpected '~'"},
        {"x = 1\n\t\r2 ^ 3", "2:5: unexpected character '^'"},
        {"x = 'a\nb", "1:5: unterminated string literal"},
        {"x = 'a\\", "1:5: unterminated string escape"},
        {"x = [[a]", "1:5: unterminated long string literal"},
        {"x = 1 --[[a", "1:11: unterminated long string literal"},
        {"x = 'a\nb' [[\n]] ", "3:4: expected function call"},
        {"x = 1e5", "1:8: expected function call"},
        {"x = .5", "1:5: expected expression"},
        {"if x do", "1:6: expected 'then' after if condition"},
        {"if x then elseif y end", "1:20: expected 'then' after elseif condition"},
        {"if x then\n", "2:1: expected 'end' after if statement"},
        {"if x then else elseif y then end", "1:16: expected expression"},
        {"while x then", "1:9: expected 'do' after while condition"},
        {"while x do", "1:11: expected 'end' after while loop"},
        {"for k, 1", "1:8: expected loop variable name"},
        {"for i = 1 do", "1:11: expected ',' after numeric for start value"},
        {"for i = 1, 2, 3, 4 do", "1:16: expected 'do' after numeric for range"},
        {"for i = 1, 2 do", "1:16: expected 'end' after numeric for loop"},
        {"for k, v = 1", "1:10: expected 'in' in generic for loop"},
        {"for k in t", "1:11: expected 'do' after generic for iterator"},
        {"for k in t do", "1:14: expected 'end' after generic for loop"},
        {"local a, 1", "1:10: expected local variable name"},
        {"local function ()", "1:16: expected local function name"},
        {"function () end", "1:10: expected function name"},
        {"x = t.end", "1:7: expected field name after '.'"},
        {"function t:()", "1:12: expected method name after ':'"},
        {"function t:m.n()", "1:13: expected '(' after function name"},
        {"function f(a,)", "1:14: expected parameter name"},
        {"function f(a b)", "1:14: expected ')' after parameter list"},
        {"function f()", "1:13: expected 'end' after function body"},
        {"a, b", "1:5: expected '=' in assignment"},
        {"print 'x'", "1:7: expected function call"},
        {"f() = 1", "1:5: invalid assignment target"},
        {"do end", "1:1: expected expression"},
        {"return local", "1:8: expected expression"},
        {"x = (1", "1:7: expected ')' after expression"},
        {"x = {[1 = 2}", "1:9: expected ']' after table key"},
        {"x = {[1] 2}", "1:10: expected '=' after table key"},
        {"x = {1 2}", "1:8: expected '}' after table constructor"},
        {"x = t[1", "1:8: expected ']' after index expression"},
        {"a.b:c = 1", "1:7: expected '(' before arguments"},
        {"f(1", "1:4: expected ')' after arguments"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.source), std::string("failed c:") + c.error) << c.source;
}

TEST_F(Errors, RunTimeErrorsCarryTheLineOfTheirNode) {
    const Case cases[] = {
        {"x = 1\n+\nnil", "2: operator '+' expects numbers"},
        {"x = missing\n.\nfield", "3: attempt to index a nil value"},
        {"x = missing\n[\n1]", "2: attempt to index a nil value"},
        {"x = 1\n(missing)\n()", "2: attempt to call a number value"},
        {"x = ({})\n:\nmethod\n()", "3: attempt to call a nil value"},
        {"x = {\n1,\n[nil]\n= 2}", "3: table keys must be numbers, strings, or booleans"},
        {"function missing\n.\nf\n() end", "3: attempt to assign into a nil value"},
        {"function f()\nerror('own line')\nend\nf()", "2: own line"},
        {"function f()\nbreak\nend\nf()", "2: break outside a loop"},
        // An error without a line takes that of the innermost call still in progress.
        {"function f() end\nfunction g() f()\ntype() end\nfunction h()\ng() end\nh()",
         "5: type expects 1 argument"},
        {"function f()\nreturn 1 +\nf() end\nf()", "3: stack overflow"},
    };
    // The cases share one interpreter, so none may give the global `missing` a value; the one that
    // declares `missing.f` fails before it could.
    for (const Case& c : cases) EXPECT_EQ(run(c.source), std::string("failed c:") + c.error) << c.source;
}

// A count of zero or less gives an empty string.
std::string repeated(const std::string& piece, int count) {
    std::string text;
    while (count-- > 0) text += piece;
    return text;
}

TEST_F(Errors, DeepNestingIsASyntaxError) {
    // The core stands between equal numbers of open and close pieces, either of which may be
    // empty. The space in `- ` matters, because two adjacent minus signs would start a Lua
    // comment.
    struct Shape {
        const char *open, *core, *close;
    };
    const Shape shapes[] = {
        {"(", "1", ")"},    {"- ", "1", ""},   {"{", "", "}"},
        {"1 .. ", "1", ""}, {"", "1", " + 1"}, {"function() if 1 then return ", "1", " end end"},
    };
    for (const Shape& shape : shapes) {
        const auto nested = [&](int depth) {
            return "x = " + repeated(shape.open, depth) + shape.core + repeated(shape.close, depth);
        };
        EXPECT_EQ(run(nested(300)), "nil") << nested(2);
        // Only the ending is compared, as the position depends on the shape; nested(2) labels a
        // failure without printing 80,000 levels.
        EXPECT_TRUE(run(nested(80'000)).ends_with(": source is nested too deeply")) << nested(2);
    }
    // The parentheses are only 8 deep, but each chain of 30,000 additions is the left operand of
    // the next, so the whole tree is 240,000 additions deep.
    const std::string chains = repeated("(", 8) + "1" + repeated(repeated("+1", 30'000) + ")", 8);
    EXPECT_EQ(run("x = " + chains), "failed c:1:1: source is nested too deeply");
}

TEST_F(Errors, ADeepExpressionInADeepCallIsAnOrdinaryOverflow) {
    // Dives until the stack is used up, then retries the sum at every hundredth level on the way back.
    run("function sum() return 0" + repeated(" + 1", 20'000) + " end");
    // At the bottom pcall returns false and a message, so `total` is not 20000. A level divisible
    // by 100 then calls sum(); if that overflows too, the pcall one level up catches it and the
    // next hundredth level tries again with more stack free. The first success is handed up
    // unchanged to f(0).
    EXPECT_EQ(run("function f(n) local ok, total = pcall(f, n + 1); if total == 20000 then return total end "
                  "if n % 100 == 0 then return sum() end end return f(0)"),
              "20000");
}

TEST_F(Errors, LongListsInTheSourceAreNoOverflow) {
    const std::string zeros = repeated(", 0", 300'000);
    EXPECT_EQ(run("return pcall(function() return math.max(0" + zeros + ") end)"), "[true, 0]");
    EXPECT_EQ(run("local function second(a, b) return b end return second(1, 2" + zeros + ")"), "2");
    // Each `local v = 1` declares a further variable in the same scope, so f holds 300,000 of them
    // and reads the last.
    EXPECT_EQ(run("local function f() " + repeated("local v = 1 ", 300'000) + "return v end return f()"),
              "1");
}

// The evaluator has no destructors of its own, so every way out must cut the value stack back.
TEST_F(Errors, NoWayOfEndingARunKeepsItsValuesAlive) {
    for (const char* ending : {"return t", "error(t)", "type()", "break", "os.exit()", "pcall(error, t)"}) {
        // Endings that raise an error do so inside the loop, while the iterated table, `s` and a
        // half-built table are still held. The others get as far as the last return, where `{}`
        // waits for leave({}).
        const std::string source =
            std::string("function leave(t) if t then local u = {t}; ") + ending + " end end " +
            "for k, v in pairs({{}, x = {}}) do local s = 'a' .. k; x = {s, leave(v)} end " +
            "x = nil; return {}, leave({})";
        run(source);  // creates the globals
        // Measured after the first run, so that the second merely replaces the global function
        // `leave` with an equal one and the totals can match.
        const size_t before = host::heap_bytes_in_use();
        run(source);
        EXPECT_EQ(host::heap_bytes_in_use(), before) << ending;
    }
}

}  // namespace
}  // namespace eskarn::lua
