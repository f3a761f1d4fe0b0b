// The same statements mean the same in every executor, and the same expressions in every evaluator.
#include <random>

#include "tests/host/checked_heap.h"
#include "tests/script/language/interpreter_fixture.h"

namespace eskarn::script {
namespace {

// Puts the same script text through several ways of running it and requires the same outcome from
// each. Four helpers run a source in a new Session and return what it printed followed by its
// error, so one string comparison covers both. Two case tables feed them, and after failures heap
// use must be back where it was. Further tests cover broken blocks, whose wording depends on the
// executor, and loops under an allocation limit. Last, random expressions are evaluated three ways
// in one shared Session, whose changed globals are reset before each.
struct Case {
    std::string source;
    // For kStatements, the printed array without its newline; for kFailures, the whole result, so
    // nothing may be printed before the error.
    std::string expected;
};

std::string runAsBytecode(const std::string& source) {
    return Session().run(source);
}

// Gives executeBlock the whole source as the only entry of a list. Neither index nor signal is
// looked at afterwards.
std::string runWalked(const std::string& source) {
    Session session;
    size_t index = 0;
    BlockSignal signal{};
    // Kept in a variable because operands of + may be evaluated in either order, and the log must
    // be taken after the script has run.
    const std::string failure =
        failureOf([&] { session.vm.executeBlock({ek::string(view(source))}, index, signal); });
    return session.machine.take_log() + failure;
}

std::string runFromFile(const std::string& source) {
    Session session;
    // This stands outside failureOf, so an exception from it fails the test instead of becoming a
    // result. Every kFailures case must therefore compile, even x = 1,, 2, and report its error
    // only later.
    EskarnScript::saveBytecode(session.vm.compileToBytecode(view(source)), "case.esbc");
    const std::string failure =
        failureOf([&] { session.vm.runBytecode(session.vm.loadBytecode("case.esbc")); });
    return session.machine.take_log() + failure;
}

// Makes the source the body of a decay function, starts it, then loops 500 times for it to advance
// in. The print that ends each statement case is inside that body, so a task that never gets to
// its end leaves its output out and fails the comparison.
std::string runInTurns(const std::string& source) {
    return Session().run("decay function task()\n" + source + "\nend; task(); for turn = 1, 500; 0; end");
}

// Each leaves its trace in the array `out`.
const Case kStatements[] = {
    {"for n = 1, 4; if n == 1; push(out, 'a'); elseif n == 2; push(out, 'b'); elseif push(out, '?') and n == "
     "3;"
     "else; push(out, 'd'); end; end",
     "[a, b, ?, ?, d]"},
    {"n = 0; while n < 9; n += 1; if n == 3; if true; break; end; end; push(out, n); end; push(out, n)",
     "[1, 2, 3]"},
    {"n = 0; repeat; local done = true; n += 1; push(out, n); until done or n == 2", "[1, 2]"},
    {"repeat; push(out, 1); break; until false; while false; push(out, 2); end", "[1]"},
    {"for i = 10, 1, -4; push(out, i); i = 'x'; end; for i = 1, 0; push(out, 0); end; push(out, i)",
     "[10, 6, 2, not]"},
    {"n = 2.9; for i = true, n; n += 1; push(out, i); end", "[1, 2]"},
    {"for i = 2147483646, 2147483647; push(out, i); end; for i = -2147483647, -2147483647 - 1, -9; push(out, "
     "i); end",
     "[2147483646, 2147483647, -2147483647]"},
    {"for i = 1, 2; for j = 1, 9; if j > i; break; end; push(out, i * 10 + j); end; end", "[11, 21, 22]"},
    {"local i = 0; for i = 1, 2; push(out, [i, kept]); local kept = i; end; push(out, i)",
     "[[1, not], [2, not], 0]"},
    {"t = {b: 1, a: 2, 10: 3, 2: 4}; for k, v, extra in pairs(t); push(out, [k + 1, v, extra]); end",
     "[[11, 3, not], [3, 4, not], [a1, 2, not], [b1, 1, not]]"},
    {"t = {1: 'a', 2: 'b', 4: 'd'}; for row in ipairs(t); push(out, row); end", "[[1, a], [2, b]]"},
    {"k = ['x']; for k, v in pairs(k); push(out, k + v); end", "[1x]"},
    {"for a, b in [[1, 2, 3], [4], 5]; push(out, [a, b]); end; for a in [[6]]; push(out, a); end",
     "[[1, 2], [4, not], [5, not], [6]]"},
    {"t = {k: 1}; for a, a in pairs(t); push(out, a); end", "[k]"},
    {"walk = pairs; t = {k: 1}; for k, v in walk(t); push(out, k); end", "[k]"},
    {"stack = [[1], [2]]; for k, v in pairs(pop(stack)) or 0; push(out, v); end; push(out, #stack)",
     "[2, 1]"},
    {"stack = [1, 2, 3]; function same(v); return v; end; for i = 1, same(pop(stack)) + 0.5; end;"
     "if same(pop(stack) + ''); push(out, stack); end",
     "[[1]]"},
    {"function find(list); for i, v in ipairs(list); while true; if v > 1; return i, v; end; break; end; "
     "end; end;"
     "a, b = find([1, 5, 7]); push(out, [a, b, i])",
     "[[2, 5, not]]"},
    {"function fib(n); if n < 2; return n; end; return fib(n - 1) + fib(n - 2); end; push(out, fib(10))",
     "[55]"},
    {"function u[1][2](); return 'in'; end; function u[1]['k'](); end; push(out, u[1][2]()); push(out, u)",
     "[in, {1: {1: not, 2: [function], k: [function]}}]"},
    {"function host(); if true; local function a(); end; native function b(); end; function c(); end; end;"
     "return [a, b]; end; push(out, [host(), b, c])",
     "[[[not, [function]], not, [function]]]"},
    {"function risky(); for i = 1, 3; local x = 1; push(out, i); assert(i < 2, 'stop'); end; end;"
     "ok, m = pcall(risky); push(out, [m, i, x])",
     "[1, 2, [stop, not, not]]"},
};

TEST(Executors, AgreeOnStatements) {
    for (const Case& test : kStatements) {
        SCOPED_TRACE(test.source);
        // The array is printed once at the end, so the order of the pushes is compared too. With n
        // = 2.9, the loop from true to n pushes 1 and 2: the bounds count as 1 and 2, and n += 1
        // in the body does not move the end.
        const std::string source = "out = []; " + test.source + "; print(out)";
        for (auto run : {runAsBytecode, runWalked, runFromFile, runInTurns})
            EXPECT_EQ(run(source), test.expected + "\n");
    }
}

// Different sources may share a message: 2 ^ 1024 is too large for a double, 0 ^ -1 would divide
// by zero and (0 - 8) ^ 0.5 has no real value. A for step of 0.5 is refused as 0, since it is cut
// to an int.
const Case kFailures[] = {
    {"x = not + 1", "Unsupported operation '+' between types"},
    {"x = 'a' \\ 1", "Unsupported operation '\\' between types"},
    {"x = 1 \\ 0.5", "Division by zero"},
    {"x = 1.5 % 0", "Division by zero"},
    {"print(2 ^ 1024)", "Invalid exponentiation result"},
    {"x = 0 ^ -1", "Invalid exponentiation result"},
    {"if (0 - 8) ^ 0.5; end", "Invalid exponentiation result"},
    {"x = 2; x = 0.5 + x ^ 1024", "Invalid exponentiation result"},
    {"x = 1 < '2'", "Cannot compare int with string"},
    {"x = -'a'", "Unary '-' requires a numeric value"},
    {"x = #5", "len(x) expects an array, table, or string"},
    {"nothing()", "Attempted to call a non-function value of type not"},
    {"load('1')(2)", "Loaded script chunks do not accept call arguments"},
    {"function f(); break; end; f()", "break used outside a loop"},
    {"x = y[1]", "Indexing requires an array, table, or string"},
    {"x = 'abc'[2.0]", "String index must be an int or string method name"},
    {"t = {}; x = t[t]", "Table key must be string, number, or bool"},
    {"local t; t[1] = 5", "Indexing requires an array, table, or string"},
    {"s = 'abc'; s['x'] = 'y'", "String index must be an int"},
    {"s = 'abc'; s[1] = 1", "String element assignment requires a string value"},
    {"s = 'abc'; s[1] = 'xy'", "String element assignment requires a single-character string"},
    {"s = 'abc'; s[4] = 'x'", "String index out of range"},
    {"s = 'abc'; s[1][1] = 'x'", "Indexing requires an array or table"},
    {"t = {}; t['n'] += 'z'", "Table key not found: n"},
    {"a = []; a[1] += 'z'", "Array index out of range"},
    {"a = []; a[0][1] += 1", "Array index must be >= 1"},
    {"a = []; a['k'] += 'z'", "Array index must be an int"},
    {"x += 1", "Variable not found: x"},
    {"t[1][2] += 1", "Variable not found: t"},
    {"t.k = 1", "Unknown token: t.k"},
    {"x = 1e5", "Unknown token: 1e5"},
    {"print(1,)", "Unknown token: )"},
    {"x = 1 or [2 + ]", "Unknown token: ]"},
    {"x = (1", "Expected closing parenthesis"},
    {"x = 'a'[1", "Expected closing bracket"},
    {"print(1 2)", "Expected ',' or ')' after function argument"},
    {"x = [1 2]", "Expected ',' or ']' in array literal"},
    {"x = {1 2}", "Expected ',' or '}' in table literal"},
    {"x = {1,", "Unexpected end of table literal"},
    {"x = {[1 2]: 3}", "Expected ']' after table key"},
    {"x = {[1] 2}", "Expected ':' after table key"},
    {"x = {#: 1}", "Invalid table key"},
    {"x = [5][1] 2", "Unexpected token in assignment expression"},
    {"x = 1,, 2", "Unexpected trailing token"},
    {"if false; elseif 1 y; end", "Unexpected token after if condition"},
    {"while 1 y; end", "Unexpected token after while condition"},
    {"repeat; until 1 y", "Unexpected token after until condition"},
    {"return 1 2", "Unexpected token after return value"},
    {"for i = 1; end", "Expected ',' after for start value"},
    {"for i = 10, 1, -1, 5; end", "Unexpected token after for clause"},
    {"for i = 1, 2,; end", "Unexpected end of expression"},
    {"for i = 0, 1, 0.5; end", "for loop step must not be 0"},
    {"for i = 'a', 5; end", "Expected a numeric value"},
    {"for 1 in x; end", "Expected loop variable name"},
    {"for a b; end", "Expected 'in' in generic for loop"},
    {"for a in x y; end", "Unexpected token after for iterator"},
    {"for a in 5; end", "generic for loops expect an array iterator"},
    {"for a in ipairs(5); end", "ipairs(container) expects an array or table"},
    {"function 1(); end", "Expected function target"},
    {"function t[1 2](); end", "Expected closing bracket in function target"},
    {"function f; end", "Expected '(' after function target"},
    {"function f(a,); end", "Expected function parameter name"},
    {"function f(a b); end", "Expected ',' or ')' after function parameter"},
    {"function f(..., a); end", "Expected ')' after function parameters"},
    {"function f() x; end", "Unexpected token after function declaration"},
};

TEST(Executors, AgreeOnFailuresAndLeakNothing) {
    for (const Case& test : kFailures) {
        SCOPED_TRACE(test.source);
        // Read after SCOPED_TRACE has stored its message, which therefore counts on both sides.
        // Each Session is gone by the second reading, so a difference is memory that a failed run
        // left behind.
        const size_t before = host::heap_bytes_in_use();
        for (auto run : {runAsBytecode, runWalked, runFromFile}) EXPECT_EQ(run(test.source), test.expected);
        EXPECT_EQ(host::heap_bytes_in_use(), before);
    }
}

TEST(Executors, ReportBrokenBlocksInTheirOwnWords) {
    const struct {
        // An empty bytecode text means no output and no error: a stray else in a while or repeat
        // body gets through there, while executeBlock stops at it.
        const char *source, *bytecode, *walked;
    } cases[] = {
        {"if 1; else", "Missing 'end' for if block", "Missing 'end' for if block"},
        {"for i = 1, 2", "Missing 'end' for for block", "Missing 'end' for block"},
        {"local function f()", "Missing 'end' for function block", "Missing 'end' for block"},
        {"repeat", "Missing 'until' for repeat block", "Missing 'until' for repeat block"},
        {"while !x; x = 1; else; end", "", "Missing 'end' for while block"},
        {"repeat; else; until 1", "", "repeat block did not terminate at matching until"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(runAsBytecode(test.source), test.bytecode);
        EXPECT_EQ(runWalked(test.source), test.walked);
    }
}

// The text is 50000 copies of two bytes, so the loops take 100000 bytes and 50000 one-letter
// matches, 150000 steps in all. A list of 100000 values could not fit in 65536 bytes, even at one
// byte each.
TEST(Executors, WalkBytesAndMatchesWithoutGatheringThem) {
    Session session;
    session.run("s = string['rep']('a ', 50000)");
    // Set only now, because the text built above is itself larger than the limit.
    const host::AllocationLimit limit(64 * 1024);
    EXPECT_EQ(session.run("n = 0; for i, b in ipairs(string['byte'](s, 1, -1)); n += 1; end;"
                          "for i, m in ipairs(string['gmatch'](s, '%a+')); n += 1; end; print(n)"),
              "150000\n");
}

// The rows of pairs(a) do not fit under the limit, so the loop body never prints. The error ends
// the decay function without reaching the caller: the output has no message, and the script goes
// on to its last print.
TEST(Executors, EndADecayFunctionWhoseRowsDoNotFit) {
    Session session;
    session.run("a[10000] = 1; decay function walk(); print('in'); for i, v in pairs(a); print(i); end; end");
    const host::AllocationLimit limit(64 * 1024);
    EXPECT_EQ(session.run("walk(); 0; 0; print('on')"), "in\non\n");
}

// Expressions over every kind of value, full of calls with effects. They keep clear of the intended
// differences: ^, a number that decides `and`, `or` or `not`, and a bool in a remainder.
class ExpressionMaker {
public:
    // Fills a pattern with smaller expressions. Each nested call gets a depth from 0 to depth - 1,
    // so the recursion ends at a plain value.
    std::string make(int depth) {
        if (depth == 0)
            return pick({"1", "2", "3", "0", "2.5", "n", "n", "a[1]", "#log", "true", "'s'", "unset"});
        if (random_() % 16 == 0) return longChain(depth);
        // Each @ marks an operand. An entry listed twice is picked twice as often. In the
        // remainder, + 0 turns a bool operand into a number first.
        const std::string form = pick({
            "(@ + @)",
            "(@ + @)",
            "(@ - @)",
            "(@ * @)",
            "(@ / @)",
            "(@ \\ @)",
            "((@ + 0) % (@ + 0))",
            "(@ < @)",
            "(@ == @)",
            "(@ >= @ and @)",
            "(@ != @ or @)",
            "!(@ > @)",
            "-@",
            "a[@]",
            "t[@]",
            "t[slow(@) + '']",
            "slow(@)",
            "fast(@)",
            "relay(@)",
            "fs[1](@)",
            "fs[2](@)",
            "len(toString(@))",
            "math['max'](@, @)",
        });
        std::string text;
        // At depth 2, (@ < @) may become (n < slow(3)): the first @ drew depth 0, the second depth
        // 1, which left 0 for the 3.
        for (char byte : form) text += byte == '@' ? make(random_() % depth) : std::string(1, byte);
        return text;
    }

private:
    // Long enough for the compiled evaluators to walk it in a loop.
    std::string longChain(int depth) {
        // Operands stay at depth 0 or 1, so that 21 of them do not grow out of hand.
        std::string text = "(" + make(random_() % std::min(depth, 2));
        for (int i = 0; i < 20; ++i) text += pick({" + ", " - "}) + make(random_() % std::min(depth, 2));
        return text + ")";
    }

    std::string pick(std::initializer_list<const char*> choices) {
        return choices.begin()[random_() % choices.size()];
    }

    std::mt19937 random_{6};
};

TEST(Evaluators, AgreeOnResultsAndOnTheCallsTheyMake) {
    Session session;
    // slow makes the order of evaluation visible, as it logs its argument and changes n and a[1].
    // With n at 1, n + slow(n) is 1 + 1 = 2 from left to right, but 3 if the call goes first.
    session.run(
        "function slow(v); push(log, v); n += 1; a[1] += 1; return v; end;"
        "function fast(v); return len(toString(slow(v))) + n; end;"
        "function relay(v); return slow(v); end;"
        "function keep(v); x = v; end; fs = [fast, slow]; t = {1: 4, 2: 'two', s: 1.5}");
    const auto outcome = [&](const std::string& statement) {
        // Calls in the previous statement changed log, n and a. Setting x to 0 keeps an old value
        // from passing for the result of a statement that failed.
        const std::string failure = session.run("log = []; n = 1; a = [5, 'six', 7.5]; x = 0; " + statement);
        // Runs after a failure too, so the calls made before the error are compared as well.
        return failure + session.run("print([x, log])");
    };
    ExpressionMaker maker;
    for (int round = 0; round < 2000; ++round) {
        const std::string expression = maker.make(4);
        // Element 1 of a one-element array is the expression's own value. This outcome is the
        // reference for the two forms below.
        const std::string fromTokens = outcome("x = [" + expression + "][1]");
        ASSERT_EQ(outcome("x = (" + expression + ")"), fromTokens) << expression;
        ASSERT_EQ(outcome("keep(" + expression + ")"), fromTokens) << expression;
    }
}

}  // namespace
}  // namespace eskarn::script
