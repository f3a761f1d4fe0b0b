// What a transcript cannot arrange or see: native functions, pixels, failing drives and the state of the
// heap.
#include <gmock/gmock.h>

#include <cstring>
#include <random>
#include <set>

#include "runtime/base/runtime_state.h"
#include "tests/host/checked_heap.h"
#include "tests/kernel/script/started_kernel.h"

namespace {

using testing::EndsWith;
using testing::StartsWith;

// The kernel is a separate base so that tests needing another set-up can create it directly,
// without the fixture.
class Interpreter : public testing::Test, public StartedKernel {};

// The number of arguments picks the behaviour. One is returned as it is, two return a bare type
// number taken from the second, three fail with an error text, and none fails without a text.
uint32_t echo(const EsNativeValue* arguments, uint32_t count, EsNativeValue* result, char* error,
              uint32_t capacity) {
    if (count == 1) *result = arguments[0];
    if (count == 2) result->type = arguments[1].int_value;
    // The whole buffer is filled with no terminator, so the caller has to bound the text itself.
    if (count == 3) std::memset(error, '!', capacity);
    return count == 1 || count == 2;
}

TEST_F(Interpreter, CallsNativeFunctions) {
    ASSERT_TRUE(ek_kernel_assign_eskarnscript_function("echo", echo));
    answer("write('raw', '\\x01\\xFF')");
    EXPECT_EQ(
        answer("[echo(nil), echo(-1), echo(1.5), echo('s'), echo(read('raw')), echo(true), echo($80000000)]"),
        "[not, -1, 1.500000, s, raw[1 FF], true, $80000000]");
    // Type 3 is set without a value, which must come back as an empty string.
    EXPECT_EQ(answer("echo(0, 3) == ''"), "true");
    EXPECT_THAT(answer("echo(0, 7)"), EndsWith("returned an unsupported value type"));
    EXPECT_THAT(answer("echo([])"), EndsWith("bool, and pointer arguments"));
    EXPECT_THAT(answer("echo()"), EndsWith(": binary EskarnScript function failed"));
    // The message has 160 characters although the callback wrote to the very end of its buffer.
    EXPECT_THAT(answer("echo(1, 2, 3)"), EndsWith(": " + std::string(160, '!')));

    const auto address = reinterpret_cast<uintptr_t>(echo);
    answer("kept = [echo]");
    // The end of the range is not included, so a range that stops at the function's address leaves
    // it callable.
    es_forget_native_callbacks(0, address);
    EXPECT_EQ(answer("kept[1](5)"), "5");
    // The smallest range that contains the address is enough. The script still holds the function
    // value, and calling it has to give an error instead of jumping to the forgotten address.
    es_forget_native_callbacks(address, address + 1);
    EXPECT_THAT(answer("kept[1](5)"), EndsWith("is missing its callback"));
}

TEST_F(Interpreter, RegistersDottedNamesInTables) {
    // This gives the refused name "number.a" something to collide with that is not a table.
    answer("number = 1");
    for (const char* name : {"gfx.pen.draw", "gfx.clear", "math.echo"}) {
        EXPECT_TRUE(ek_kernel_assign_eskarnscript_function(name, echo)) << name;
    }
    // Refused are empty parts, parts that start with a digit or contain a "$", and paths that lead
    // through a number or a function.
    for (const char* name : {"", ".a", "gfx.", "gfx..a", "1a", "gfx.2", "a$", "number.a", "gfx.clear.a"}) {
        EXPECT_FALSE(ek_kernel_assign_eskarnscript_function(name, echo)) << name;
    }
    // The refused names leave no trace in the table, and adding to math keeps what was there.
    EXPECT_EQ(answer("[gfx, math['echo'](1), math['abs'](-2)]"),
              "[{pen: {draw: [function]}, clear: [function]}, 1, 2]");
}

TEST_F(Interpreter, DrawsThePointsOfAStepByStepLine) {
    constexpr int kSize = 16;
    // On the screen of 640 by 480 each canvas pixel covers 40 by 30 screen pixels, so one sample
    // for each block is enough.
    answer("graphicsEnter(); graphicsResize(16, 16)");
    auto painted = [&](const std::string& ends) {
        // The red value 511 is beyond a byte and has to appear as full red. The ends are pasted in
        // as script text, so they may be expressions.
        answer("graphicsFill(0, 0, 0); graphicsLine(511, 0, 0, " + ends + ")");
        std::set<std::pair<int, int>> points;
        for (int i = 0; i < kSize * kSize; ++i) {
            if (pc.pixel(i % kSize * 40, i / kSize * 30) == 0xFF0000) points.emplace(i % kSize, i / kSize);
        }
        return points;
    };

    // The fixed seed gives the same lines in each run, so a failure can be repeated.
    std::mt19937 random(1);
    // Coordinates run from -6 to 21, beyond the canvas of 0 to 15 on both sides, so many lines
    // need clipping.
    auto place = [&] { return static_cast<int>(random() % 28) - 6; };
    for (int round = 0; round < 150; ++round) {
        int x = place(), y = place();
        const int x1 = place(), y1 = place(), dx = std::abs(x1 - x), dy = std::abs(y1 - y);
        const int step_x = x1 > x ? 1 : -1, step_y = y1 > y ? 1 : -1;
        const std::string ends = (testing::Message() << x << ',' << y << ',' << x1 << ',' << y1).GetString();
        std::set<std::pair<int, int>> expected;
        // This is Bresenham's method, walked point by point. From 0,0 to 3,1 the error starts at 3
        // - 1 = 2, and the points are 0,0, then 1,0, then 2,1 and 3,1.
        for (int error = dx - dy;;) {
            // Points outside are walked but not expected. A line clipped by moving its ends could
            // round differently, and this comparison would show it.
            if (x >= 0 && x < kSize && y >= 0 && y < kSize) expected.emplace(x, y);
            if (x == x1 && y == y1) break;
            // Both tests use the value from before the step, so one step can move in x and y
            // together.
            const int twice = 2 * error;
            if (twice > -dy) error -= dy, x += step_x;
            if (twice < dx) error += dx, y += step_y;
        }
        ASSERT_EQ(painted(ends), expected) << ends;
    }
    // The ends are 4294967294 apart, too far for 32-bit arithmetic and far too many points to walk
    // one by one, yet the visible part must be the plain diagonal.
    EXPECT_EQ(painted("-2147483647, -2147483647, 2147483647, 2147483647"), painted("0, 0, 15, 15"));
    // A coordinate is no position: beyond the int range it is the lowest int, so this line runs to the left.
    EXPECT_EQ(painted("3, 0, 3000000000.0, 0"), painted("3, 0, -2147483647 - 1, 0"));
    answer("graphicsLeave()");
}

TEST_F(Interpreter, ShowsTheTestPatternsWhileItWaits) {
    std::vector<uint32_t> seen;
    auto look_during = [&](const char* call, std::vector<std::pair<uint32_t, uint32_t>> points) {
        // The pixels are sampled whenever the kernel asks something of the firmware, which is the
        // one moment at which the pattern can be seen. Each request replaces the last sample, so
        // the final one is returned.
        pc.on_request = [&](const FirmwareThunkCommand&) {
            seen.clear();
            for (auto [x, y] : points) seen.push_back(pc.pixel(x, y));
            return true;
        };
        answer(call);
        // The hook refers to this call's points, so it has to go before they do.
        pc.on_request = nullptr;
        return seen;
    };
    // The bands are 480 / 3 = 160 rows high: row 159 is still red, row 160 is green and row 320 is
    // the first blue one.
    EXPECT_THAT(
        look_during("graphicsProbe(1)", {{8, 159}, {8, 160}, {631, 320}, {7, 99}, {50, 50}, {589, 50}}),
        testing::ElementsAre(0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF));
    // The square of 100 by 100 is centred, so it starts at (640 - 100) / 2 = 270 and (480 - 100) /
    // 2 = 190. The outer two points lie just outside it.
    EXPECT_THAT(look_during("graphicsDemoNative(1)", {{269, 190}, {270, 190}, {369, 289}, {369, 290}}),
                testing::ElementsAre(0, 0xFF0000, 0xFF0000, 0));
}

TEST(InterpreterWithoutFramebuffer, RefusesGraphics) {
    StartedKernel kernel(0);
    // The probe reports the lack of a framebuffer in its result, while the other two calls raise
    // an error.
    EXPECT_THAT(kernel.answer("graphicsProbe()"), StartsWith("{switchOk: false, framebufferReady: false"));
    EXPECT_THAT(kernel.answer("graphicsDemoNative()"), EndsWith(": graphics mode unavailable"));
    EXPECT_THAT(kernel.answer("graphicsEnter()"), EndsWith(": graphics mode unavailable"));
}

TEST_F(Interpreter, LoadsAFontFile) {
    // Two glyphs of 8 by 2 pixels starting at 0x41, at one byte a row, need the four bytes at the
    // end.
    constexpr char kTwoGlyphs[] = "EBF1\x08\x02\x41\x02\x01\0\0\0\xFF\x81\x18\x18";
    // The literal's own terminator is left out, as one byte too many would contradict the
    // geometry.
    ASSERT_TRUE(fs_write_file("fonts/two.ebf", kTwoGlyphs, sizeof kTwoGlyphs - 1));
    // The doubled slash is resolved, and the reported path is the one under which the file was
    // stored.
    EXPECT_EQ(answer("values(font('/fonts//two.ebf'))"),
              "[true, fonts/two.ebf, /bitmap-font.ebf, $41, $2, $8, $2, $1]");
    EXPECT_EQ(answer("values(font(0))"), "[false, , /bitmap-font.ebf, $0, $0, $0, $0, $0]");
}

TEST_F(Interpreter, DrainsKeysThatWereTypedAhead) {
    // Backspace takes back the "b", and neither the line feed nor the escape becomes part of the
    // text.
    pc.type("ab\bc\n\x1B");
    EXPECT_EQ(answer("input('instant')"), "ac");
}

TEST_F(Interpreter, WritesAddressesAbove4GiBWithTheirZeros) {
    RuntimeState state = {
        .ranges64_magic = RuntimeState::kRanges64Magic, .range64_count = 1, .ranges64 = {{0x100000000, 512}}};
    state.map_entry_count = 1;
    state.map_entries[0] = {0xC0000000, 256, 0x200000010};
    // The made-up state is a local variable, so the real one has to be put back before the test
    // ends.
    const RuntimeState* real_state = std::exchange(gRuntimeState, &state);
    std::string log;
    pc.on_log_line = [&](std::string_view line) { log += line; };
    es_run_immediate_statement("hardware('ram')");
    gRuntimeState = real_state;
    EXPECT_THAT(log, testing::HasSubstr("RAM first64    100000000 512 B"));
    // The target is 2 in the upper half and 10 in the lower one. Printed without its zeros, the
    // lower half would give 210.
    EXPECT_THAT(log, testing::HasSubstr("RAM first map  C0000000 -> 200000010 256 B"));
}

TEST_F(Interpreter, KeepsFilesAndTheTargetWhenTheDriveFails) {
    // The file is stored on the boot drive, and a RAM disk of 2048 sectors is created beside it as
    // a second device.
    answer("write('notes', 'precious'); here = hardware('disk')['id']; device('create', -1, 0, 2048)");
    const std::string ram_disk = std::to_string(gStorageDevices.back().id);
    answer("device('wipe', " + ram_disk + ", 'EKFS32'); device('mount', " + ram_disk + ", 'EKFS32')");
    answer("device('target', " + ram_disk + "); write('mine', 'in memory'); device('target', here)");

    // From here on every firmware request fails, which stops the boot drive but not the RAM disk.
    pc.on_request = [](const FirmwareThunkCommand&) { return false; };
    // Both modes keep the old contents, which cannot be read now. Opening the file as if it were
    // empty would lose them at the next save.
    EXPECT_EQ(answer("[io.open('notes', 'a'), io.open('notes', 'r+')]"), "[not, not]");
    answer("device('target', " + ram_disk + ")");
    EXPECT_THAT(answer("copy('mine', 'copy', " + ram_disk + ", here)"), EndsWith(": target failed"));
    // The failed copy has to return to the RAM disk as the current target.
    EXPECT_EQ(answer("read('mine')"), "in memory");

    pc.on_request = nullptr;
    answer("device('target', here)");
    // With the drive working again, the file is as it was.
    EXPECT_EQ(answer("read('notes')"), "precious");
}

// An entry that reaches past the end of the disk is listed as damaged, an extended partition as extended, and
// nothing formats either.
TEST(InterpreterListing, NamesPartitionsThatItLeavesAlone) {
    // The numbers are the partition type, the first sector and the sector count. Ten sectors from
    // 2000 lie past the end of the disk, and the sizes listed follow from 10 * 512 and 60 * 512
    // bytes.
    const std::pair<std::array<uint32_t, 3>, const char*> cases[] = {
        {{0x0C, 2000, 10}, "   U   3: drive $80 MBR partition 2 damaged Partition 2 5 KB"},
        {{0x05, 2, 60}, "   U   3: drive $80 MBR partition 2 extended Partition 2 30 KB"},
    };
    for (const auto& [type_start_count, line] : cases) {
        StartedKernel kernel;
        // The partition table starts at byte 446 of the first sector and has entries of 16 bytes.
        constexpr size_t kSecondMbrEntryOffset = 446 + 16;
        // The three words fill bytes 4 to 15 of the entry, where the type, the first sector and
        // the count are stored.
        ek::store_le(kernel.disk.data() + kSecondMbrEntryOffset + 4, type_start_count);
        std::vector<std::string> log;
        kernel.pc.on_log_line = [&](std::string_view text) { log.emplace_back(text); };
        es_run_immediate_statement("device('list')");
        kernel.pc.on_log_line = nullptr;
        EXPECT_THAT(log, testing::Contains(line));
        EXPECT_THAT(kernel.answer("device('wipe', 3, 'FAT12')"), EndsWith(": wipe failed"));
    }
}

// After a visit to a device that overlaps it, the target has to be read anew, and that can fail too.
TEST_F(Interpreter, TellsWhenCopyCannotRestoreTheTarget) {
    answer("write('notes', 'precious')");
    const uint32_t here = gCurrentDeviceId;
    // The twin covers the same sectors under another id, so writing to it also changes what the
    // original holds.
    StorageDevice twin = *storage_find_device_by_id(here);
    twin.id = static_cast<uint32_t>(gStorageDevices.size() + 1);
    gStorageDevices.push_back(twin);
    answer("twin = " + std::to_string(twin.id));

    // A copy that breaks off may leave the disk half written, so its contents are kept to start
    // each round from the same state.
    const std::vector<uint8_t> intact = disk;
    std::set<std::string> messages;
    // Round after round one more request succeeds, so the failure moves through the reading, the
    // writing and the return to the old target until a copy goes through.
    for (int granted = 0; !messages.contains("[true, true]"); ++granted) {
        ASSERT_LT(granted, 1000) << testing::PrintToString(messages);
        for (const char* target : {"twin", "99"}) {
            // The first requests, as many as were granted, succeed, and all later ones fail.
            int left = granted;
            pc.on_request = [&](const FirmwareThunkCommand&) { return left-- > 0; };
            messages.insert(answer(std::string("pcall(copy, 'notes', 'copy', twin, ") + target + ")"));
            pc.on_request = nullptr;
            std::copy(intact.begin(), intact.end(), disk.begin());
            // The filesystem state in memory has to match the restored disk again. This needs a
            // working drive, so the hook is removed first.
            ASSERT_TRUE(fs_load_device(*storage_find_device_by_id(here), twin.mount_kind));
        }
    }
    EXPECT_THAT(messages,
                testing::IsSupersetOf({"[false, source target failed]", "[false, target device not found]",
                                       "[false, copy failed and restoring previous target failed]",
                                       "[false, source file not found and restoring previous target failed]",
                                       "[false, copy completed but restoring previous target failed]"}));
}

// Touches every kind of allocation, and keeps all it makes in locals.
constexpr char kBusyProgram[] = R"(
local t, s, a, k, v, f, task = {1, 2, x = [3, 'four'], [1.5] = 'five'}, 'text', []
local function f(first, ...)
    return {first, ...}, pcall(error, first)
end
local function t['methods']['spanning'](n)
    return [n,
        n + 1]
end
decay function task(...)
    for k, v in pairs([...])
        local kept = v
    end
end
task(1, 2, 3, 4)
for k, v in t; s = s + k + v; push(a, k); end
a[9] = f(1, 2, 3, 4, 5); a['key'] = s['upper'](); a['key'] += t; s[1] = 'T'
table.insert(a, 1, table.concat(table.sort(keys(t)), ', '))
v = [table.sort([2, 1.0, true, 0.5, 1, 1.0]), table.sort({1: 1, 2: 1.0, 3: 0})]
v = [values(t), ipairs(a), next(t), select(1, 2, 3), string.byte(s, 1, 3), string.rep(s, 2, 0), tostring(t)]
v = [gsub(s, '%d+', t), string.gmatch('a-1', '(%a+)%-(%d+)'), string.format('%5s %q %d', t, s, 1), runes(s)]
v = [load('return a_name_never_seen_again')(), t['methods']['spanning'](1), font(), graphicsInfo(), loadfile('no')]
)";

TEST_F(Interpreter, NeitherLeaksNorStopsWhereverMemoryRunsOut) {
    ASSERT_TRUE(fs_write_file("busy", kBusyProgram, sizeof kBusyProgram - 1));
    answer("function busy(); dofile('busy'); return 'finished'; end");
    // A run without a limit shows that the program itself is sound, so later failures come from
    // the lack of memory.
    ASSERT_EQ(answer("busy()"), "finished");
    answer("kill()");

    // This is the level to which the heap has to return after every round.
    const size_t in_use = host::heap_bytes_in_use();
    bool has_refused = true;
    for (size_t granted = 0; has_refused; ++granted) {
        {
            const host::AllocationLimit limit(0, granted);
            es_run_immediate_statement("pcall(busy) and nil");
            // The limit ends with this block, so its answer has to be kept before that. The first
            // round without a refusal is the last.
            has_refused = limit.has_refused();
        }
        // The clean-up runs without a limit, and anything still in use after it has leaked.
        es_run_immediate_statement("kill()");
        ASSERT_EQ(host::heap_bytes_in_use(), in_use) << "after " << granted << " allocations";
    }
}

TEST_F(Interpreter, DoesNotBlameTheScriptWhenMemoryRunsOut) {
    std::set<std::string> messages;
    // One more allocation is granted each time until the script gets as far as printing, so each
    // point of failure leaves its message in the set.
    for (size_t granted = 0; !messages.contains("ran"); ++granted) {
        std::string first_line;
        first_line.reserve(200);  // so that listening allocates nothing under the limit
        pc.on_log_line = [&](std::string_view line) {
            // Just the first line is kept, as that is where the cause is named.
            if (first_line.empty()) first_line = line;
        };
        {
            const host::AllocationLimit limit(0, granted);
            es_run_immediate_statement("for i = 1, 1; print('ran'); end");
        }
        // The hook refers to a string of this round, so it is removed before the string is gone.
        pc.on_log_line = nullptr;
        messages.insert(first_line);
    }
    EXPECT_THAT(messages, testing::Contains(EndsWith("out of memory while splitting statements")));
    // Text that was cut short by a failed allocation could look like a script with a missing part,
    // and that must not be what is reported.
    EXPECT_THAT(messages, testing::Not(testing::Contains(testing::HasSubstr("missing"))));
}

TEST_F(Interpreter, AppendsAllOrNothingWhereverMemoryRunsOut) {
    // The function reads the old contents, appends them and a 1, and records in a global whether
    // closing succeeded.
    answer(
        "function append(); h = io.open('log', 'a+'); h['write'](h['read'](), 1); saved = h['close'](); end");
    bool has_refused = true;
    for (size_t granted = 0; has_refused; ++granted) {
        // Both the file and the flag are reset, so a round cannot pass on the result of the one
        // before.
        answer("write('log', 'old'); saved = false");
        {
            const host::AllocationLimit limit(0, granted);
            es_run_immediate_statement("pcall(append) and nil");
            has_refused = limit.has_refused();
        }
        // If closing reported success, the file holds "old", the copy of it and the 1. In all
        // other cases it must be untouched, with nothing in between.
        ASSERT_EQ(answer("read('log')"), answer("saved") == "true" ? "oldold1" : "old") << granted;
    }
    // The last round had all the memory it asked for, so it must have saved; otherwise the loop
    // could pass without a single successful append.
    EXPECT_EQ(answer("saved"), "true");
}

}  // namespace
