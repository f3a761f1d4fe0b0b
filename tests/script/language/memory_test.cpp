// What a script makes grow without bound ends in a script error, and never halts the machine; what it keeps
// of small values stays small.
#include "tests/host/checked_heap.h"
#include "tests/script/language/interpreter_fixture.h"

namespace eskarn::script {
namespace {

TEST(Memory, RunningOutIsAScriptError) {
    // The set-up runs before memory gets short.
    const struct {
        const char *setUp, *source, *activity;
    } cases[] = {
        {"a = [1]; for i = 1, 40; a = [a, a]; end", "toString(a)", "converting a value to text"},
        {"s = 'x'", "while true; s = s + s; end", "joining strings"},
        {"s = string['rep']('x', 50000); copy = s", "s[1] = 'y'", "changing a string"},
        {"t = {}", "while true; t[#t + 1] = 0; end", "growing a table"},
        {"a = []", "while true; a[#a + 1] = 0; end", "growing an array"},
        {"a = []", "a[1000000] = 0", "growing an array"},
        {"s = 'return [' + string['rep']('0,', 5000) + '0]'; f = load(s)", "x = f()", "building an array"},
        {"s = 'return {' + string['rep']('0,', 5000) + '0}'; f = load(s)", "x = f()", "growing an array"},
        {"s = 'return select(1, ' + string['rep']('0,', 5000) + '0)'; f = load(s)", "x = f()",
         "building an array"},
        {"a[5000] = 0", "a['key'] = 0", "growing a table"},
        {"t = {}; for i = 1, 5000; t[i] = 0; end", "next(t)", "sorting the keys of a table"},
        {"s = string['rep']('0;', 5000)", "f, m = load(s); error(m)", "compiling"},
        {"s = string['rep']('0,', 5000)", "f, m = load(s); error(m)", "compiling"},
        {"function down(n); if n < 1; error('bottom'); end; return down(n - 1); end", "down(100000)",
         "calling a function"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source);
        Session session;
        ASSERT_EQ(session.run(test.setUp), "");
        const host::AllocationLimit limit(30000);
        EXPECT_EQ(session.run(test.source), std::string("out of memory while ") + test.activity);
        EXPECT_EQ(session.run("print(1 + 1)"), "2\n");
    }
}

// Most small tables are only ever listed, by a loop, `pairs` or `keys`, and keep their key order as that list
// alone: a pointer for each key and one small header.
TEST(Memory, AListedTableKeepsOneListOfItsKeys) {
    constexpr int kTables = 1000;
    constexpr int kKeys = 3;
    const auto bytesPerTable = [&](const std::string& walk) {
        Session session;
        session.run("all = []; function make(); t = {a: 1, b: 2, c: 3}; " + walk + "; return t; end");
        const size_t before = host::heap_bytes_in_use();
        session.run("for i = 1, " + std::to_string(kTables) + "; push(all, make()); end");
        return (host::heap_bytes_in_use() - before) / kTables;
    };
    const size_t unlisted = bytesPerTable("");
    for (const char* walk : {"for k, v in pairs(t); end", "x = keys(t)"}) {
        SCOPED_TRACE(walk);
        EXPECT_LE(bytesPerTable(walk) - unlisted, kKeys * sizeof(void*) + 64);
    }
}

}  // namespace
}  // namespace eskarn::script
