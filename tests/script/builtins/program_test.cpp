// The whole program over a volume in memory, for what a transcript cannot arrange or observe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

extern "C" uint32_t eskarnboot_eskarnscript_entry();

namespace {

using testing::EndsWith;

TEST(EskarnScriptProgram, GivesBackAllItsMemory) {
    const auto run = [] {
        host::ProgramSandbox sandbox;
        sandbox.files["index.es"] = "function f(x); return {k: [x]}; end";
        sandbox.typed = {
            "print(gsub('a1', '(%a)(%d)', '\\\\2'), string['match']('A', '/a/i'), pairs(f(1)))",
            "unclosed = io['open']('index.es'); chunk = load('return 1'); pcall(error, 'soft')",
            "decay function forever(); while true; x = 'a' + 1; end; end; forever()",
            "gsub('a', '/a/x', '')",
        };
        EXPECT_EQ(eskarnboot_eskarnscript_entry(), 1u);
        EXPECT_THAT(sandbox.log, testing::Contains("1 A [[k, [1]]]"));
    };
    const size_t before = host::heap_bytes_in_use();
    run();
    EXPECT_EQ(host::heap_bytes_in_use(), before);
}

TEST(EskarnScriptProgram, AResultTooLargeForMemoryIsAnOrdinaryError) {
    const char* const calls[] = {
        "gsub, text, 'x', text",
        "gsub, text, 'x', '\\\\`'",
        "table['concat'], [1, 2, 3, 4, 5], text",
        "string['format'], '%s%s%5s%q', text, text, text, text",
        "string['byte'], text, 1, -1",
        "string['gmatch'], text, 'x'",
        "string['find'], 'x', text",
        "fill, []",
        "io['open']('large')['read']",
        "io['open']('large')['read'], '*a'",
    };
    for (const char* call : calls) {
        host::ProgramSandbox sandbox;
        sandbox.files["large"] = std::string(200'000, 'x');
        sandbox.typed = {"function fill(list); while true; push(list, 1); end; end",
                         "text = string['rep']('x', 30000)",
                         std::string("print(select(2, pcall(") + call + ")))"};
        const bool opensFile = std::string_view(call).starts_with("io");
        const host::AllocationLimit limit(100'000, opensFile ? 2 : 0);  // the kernel's copy and the handle's
        eskarnboot_eskarnscript_entry();
        EXPECT_THAT(sandbox.take_log(), testing::HasSubstr("out of memory while")) << call;
    }
}

TEST(EskarnScriptProgram, StoresARefusedWriteOnceTheVolumeAllowsIt) {
    // Read-only until the script has printed the refusal.
    struct RelentingVolume : host::ProgramSandbox {
        bool store_file(const std::string& path, std::string_view content) override {
            if (log.back() == "refused") files[path] = content;
            return files.contains(path);
        }
    } sandbox;
    sandbox.typed = {
        "f = io['open']('a', 'w'); if not f['write']('kept'); print('refused'); end; print(f['close']())"};
    eskarnboot_eskarnscript_entry();
    EXPECT_THAT(sandbox.take_log(), EndsWith("refused\ntrue\n"));
    EXPECT_EQ(sandbox.files["a"], "kept");
}

}  // namespace
