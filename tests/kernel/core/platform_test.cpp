// The platform layer, over a simulated boot stage.
#include <gmock/gmock.h>

#include <numeric>

#include "kernel/core/platform/platform.h"
#include "runtime/base/runtime_state.h"
#include "tests/host/simulated_pc.h"

namespace {

using host::SimulatedPc;
using testing::ElementsAre;
using Context = EfiPlatformContext;

// Each request but the key polls, as "<command> <sector>+<sectors>" or "wait <microseconds>".
void record_requests(SimulatedPc& pc, std::vector<std::string>& requests) {
    // The callback holds references to the caller's list, so that list has to exist for as long as
    // requests can arrive.
    pc.on_request = [&](const FirmwareThunkCommand& request) {
        // Byte counts are shown as whole sectors of 512 bytes, so a request for 28672 bytes at
        // sector 14 becomes "14+56".
        const std::string range =
            std::to_string(request.sector) + "+" + std::to_string(request.byte_count / 512);
        switch (request.command) {
            case FirmwareRequest::ReadSectors: requests.push_back("read " + range); break;
            case FirmwareRequest::WriteSectors: requests.push_back("write " + range); break;
            case FirmwareRequest::Flush: requests.push_back("flush"); break;
            case FirmwareRequest::Wait:
                requests.push_back("wait " + std::to_string(request.microseconds));
                break;
            case FirmwareRequest::PollKey: break;
        }
        // The return value is the firmware's verdict: true lets the request succeed, while a hook
        // that returns false makes the transfer fail.
        return true;
    };
}

TEST(LoaderContext, IsAcceptedOnlyWhenUnderstood) {
    // A context of 2000 bytes passes and one of 1615 does not, so extra size is tolerated but a
    // short one is refused outright. Damage to the pitch, a colour mask or the framebuffer size
    // costs just the framebuffer, and the flags value 0xFE costs just the x64 apps; the context as
    // a whole stays accepted.
    const struct {
        void (*edit)(Context&);
        bool accepted, framebuffer, x64;
    } cases[] = {
        {[](Context&) {}, true, true, true},
        {[](Context& c) { c.size = 2000; }, true, true, true},
        {[](Context& c) { c.size = 1615; }, false, false, false},
        {[](Context& c) { c.version = 2; }, false, false, false},
        {[](Context& c) { ++c.magic; }, false, false, false},
        {[](Context& c) { c.flags = 0xFE; }, true, true, false},
        {[](Context& c) { --c.framebuffer_pitch; }, true, false, true},
        {[](Context& c) { c.green_mask = 0; }, true, false, true},
        {[](Context& c) { c.framebuffer_size = 0; }, true, false, true},
    };
    for (const auto& test : cases) {
        // The distance from the start of the array is the index of the case, which is what a
        // failure message then shows.
        SCOPED_TRACE(&test - cases);
        // The edit is handed over at construction, so a fresh machine is needed for each case.
        SimulatedPc pc({.edit_context = test.edit});
        EXPECT_EQ(platform_efi_active(), test.accepted);
        EXPECT_EQ(ek_platform_framebuffer_ready(), test.framebuffer);
        EXPECT_EQ(ek_platform_x64_apps_supported(), test.x64);
    }
}

TEST(RuntimeState, KeepsOnlySoundRanges) {
    SimulatedPc pc({.edit_context = [](Context& c) {
        // The count claims 20 ranges although the loop fills 16 slots, so the count cannot be
        // taken at its word.
        c.range_count = 20;
        for (uint32_t i = 0; i < 16; ++i) c.range_bases[i] = (i + 1) << 24, c.range_sizes[i] = 0x1000;
        c.range_sizes[1] = 0;
        c.range_bases[2] = 0xFFFFF000;  // its end wraps
        c.ranges64_magic = Context::kRanges64Magic;
        c.range64_count = 2;
        c.range64_bases[0] = 1;  // no size
        c.map_count = 2;
        // Entry 0 of the map is left unset, so the usable entry has to move from slot 1 to slot 0
        // of the runtime state.
        c.map_addresses[1] = 0x1000, c.map_sizes[1] = 0x2000, c.map_targets_low[1] = 3,
        c.map_targets_high[1] = 4;
    }});
    const RuntimeState& state = *gRuntimeState;
    EXPECT_EQ(static_cast<const void*>(&state), physical_memory(0x6000));
    // The 16 filled ranges less the empty one make 15. The range at 0xFFFFF000 still counts, here
    // and in the total below.
    EXPECT_EQ(state.range32_count, 15u);
    // This is the end of the last range, (16 << 24) + 0x1000. The wrapping range adds up to 0 in
    // 32 bits and must not disturb the maximum.
    EXPECT_EQ(state.highest_memory_end, 0x10001000u);
    // Neither 64-bit range has a size, so the whole table is marked as absent and the 64-bit total
    // comes from the 32-bit ranges.
    EXPECT_EQ(state.ranges64_magic, 0u);
    EXPECT_EQ(ek_platform_heap_total_bytes64(), 15 * 0x1000u);
    ASSERT_EQ(state.map_entry_count, 1u);
    // The two halves are joined as (4 << 32) | 3.
    EXPECT_EQ(state.map_entries[0].target, 0x400000003u);
}

TEST(RuntimeState, FallsBackOnTheSingleRangeAndPrefersWideTotals) {
    SimulatedPc pc({.edit_context = [](Context& c) {
        // With no detected total, the size of the single range stands in for it, and its end is
        // 0x400000 + 0x100000 = 0x500000.
        c.detected_memory = 0;
        c.single_range_base = 0x400000, c.single_range_size = 0x100000;
        c.ranges64_magic = Context::kRanges64Magic;
        c.range64_count = 1;
        c.range64_bases[0] = 1ull << 32, c.range64_sizes[0] = 5ull << 30;
    }});
    EXPECT_EQ(gRuntimeState->detected_memory_bytes, 0x100000u);
    EXPECT_EQ(gRuntimeState->highest_memory_end, 0x500000u);
    EXPECT_EQ(ek_platform_heap_total_bytes(), 0x100000u);
    // The 5 GiB range does not fit in 32 bits, so the narrow total keeps to the single range while
    // the wide one reports the 64-bit table.
    EXPECT_EQ(ek_platform_heap_total_bytes64(), 5ull << 30);
}

TEST(Clock, CountsOnlyWhatIsWaited) {
    SimulatedPc pc;
    ek_platform_wait_microseconds(54944);
    sleep_ms(1);
    EXPECT_EQ(ek_platform_ticks(), 18u);
    // The count rises by one across this wait and the startup call, which shows that startup does
    // not set the clock back.
    ek_platform_wait_microseconds(54944);
    ek_platform_startup();
    EXPECT_EQ(ek_platform_ticks(), 19u);

    std::vector<std::string> requests;
    // Recording starts here, so the waits above are not in the list that is compared below.
    record_requests(pc, requests);
    // A long wait is cut into requests of at most one second: 2500 ms becomes 1000000, 1000000 and
    // 500000 microseconds.
    graphics_wait_ms(2500);
    pc.type("a");
    // The high byte is the scan code 0x1E and the low byte the character 0x61, 'a'. With the queue
    // empty the next poll gives 0, and the two polls together add a single wait of 1000
    // microseconds.
    EXPECT_EQ(ek_platform_poll_key_ax(), 0x1E61);
    EXPECT_EQ(ek_platform_poll_key_ax(), 0);
    EXPECT_THAT(requests, ElementsAre("wait 1000000", "wait 1000000", "wait 500000", "wait 1000"));
}

class Drives : public testing::Test {
protected:
    Drives() {
        // The values wrap at 256, so all sectors hold the same pattern. A test that must tell
        // sectors apart has to mark them itself.
        std::iota(boot.begin(), boot.end(), 7);
        record_requests(pc, requests);
    }

    // The disks are declared before the machine because members are built in that order and the
    // machine works directly on their memory: the tests look for written data in these vectors.
    std::vector<uint8_t> boot = std::vector<uint8_t>(200 * 512), second = std::vector<uint8_t>(10 * 512);
    // A bounce size of zero in the context still leaves transfers working, in chunks of up to 56
    // sectors.
    SimulatedPc pc{
        {.boot_disk = boot, .second_disk = second, .edit_context = [](Context& c) { c.bounce_size = 0; }}};
    std::vector<std::string> requests;
};

TEST_F(Drives, TransfersGoThroughTheBounceBufferInChunks) {
    // The first byte of a sector now carries its number, so a sector that lands in the wrong place
    // shows up.
    for (size_t sector = 0; sector < 200; ++sector) boot[sector * 512] = static_cast<uint8_t>(sector);
    // 100000 bytes are 195 sectors and 160 bytes more. A read may end inside a sector, so 196
    // sectors are fetched, as 56 + 56 + 56 + 28.
    std::vector<uint8_t> bytes(100000);
    ASSERT_TRUE(ek_platform_read_drive_bytes(0x80, 4, bytes.data(), bytes.size()));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), boot.begin() + 4 * 512));

    ASSERT_TRUE(ek_platform_write_drive_bytes(0x80, 100, bytes.data(), 57 * 512));
    ASSERT_TRUE(ek_platform_write_drive_bytes(0x81, 9, bytes.data(), 512));
    // Sector 156 is the 57th one written, the first of the second chunk. Its data was read from
    // sector 4 + 56 = 60.
    EXPECT_EQ(boot[156 * 512], 60);
    EXPECT_EQ(second[9 * 512], 4);
    // The firmware sees both drives as one run of sectors, with the 10 of the second disk first.
    // Sector 4 of drive 0x80 is therefore 14, while sector 9 of drive 0x81 stays 9. Each write
    // call ends with one flush, however many chunks it took.
    EXPECT_THAT(requests, ElementsAre("read 14+56", "read 70+56", "read 126+56", "read 182+28",
                                      "write 110+56", "write 166+1", "flush", "write 9+1", "flush"));
}

TEST_F(Drives, BadRequestsNeverReachTheFirmware) {
    uint8_t bytes[1024] = {};
    uint32_t sectors;
    // Unlike a read, a write must be a whole number of sectors, as there is no data for the rest
    // of the last one.
    EXPECT_FALSE(ek_platform_write_drive_bytes(0x80, 0, bytes, 513));
    EXPECT_FALSE(ek_platform_write_drive_bytes(0x81, 9, bytes, 1024));  // would run on into the boot disk
    // The 513th byte would lie in sector 200, one past the last.
    EXPECT_FALSE(ek_platform_read_drive_bytes(0x80, 199, bytes, 513));
    // Rounding this size up to sectors would wrap around to almost nothing, so the check must not
    // rely on such a sum.
    EXPECT_FALSE(ek_platform_read_drive_bytes(0x80, 0, bytes, UINT64_MAX));
    EXPECT_FALSE(ek_platform_read_drive_bytes(0x82, 0, bytes, 1));
    EXPECT_FALSE(ek_platform_query_drive_capacity(0x82, &sectors));
    // An empty transfer succeeds even for a drive that does not exist and a null buffer.
    EXPECT_TRUE(ek_platform_read_drive_bytes(0x82, 0, nullptr, 0));
    EXPECT_THAT(requests, ElementsAre());
}

TEST_F(Drives, AWriteFailsWithItsFlush) {
    // This replaces the recorder. The data itself is accepted and just the flush is refused, which
    // must be enough to fail the write.
    pc.on_request = [](const FirmwareThunkCommand& request) {
        return request.command != FirmwareRequest::Flush;
    };
    EXPECT_FALSE(ek_platform_write_drive_bytes(0x81, 0, boot.data(), 512));
}

TEST(Serial, WorksOnlyWithoutEfi) {
    for (bool efi : {true, false}) {
        SimulatedPc pc({.efi = efi});
        pc.serial_input = {'k'};
        // The zero shows afterwards whether the poll left the variable alone, as it must when it
        // returns false.
        char received = 0;
        ek_platform_serial_write("a\nb");
        EXPECT_EQ(ek_platform_serial_poll_char(&received), !efi);
        EXPECT_EQ(received, efi ? 0 : 'k');
        // A line feed goes out as carriage return and line feed. With EFI neither text nor any
        // port write may appear.
        EXPECT_EQ(pc.serial_output, efi ? "" : "a\r\nb");
        EXPECT_EQ(pc.port_writes.empty(), efi);
    }
}

}  // namespace
