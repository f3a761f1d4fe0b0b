// The program loader, with files built here field by field.
#include <gmock/gmock.h>

#include "kernel/core/loader/loader.h"
#include "kernel/core/platform/machine.h"
#include "tests/host/simulated_pc.h"

namespace {

using Bytes = std::string;

constexpr uint32_t kX64 = 0x01000007, kI386 = 7, kArm64 = 0x0100000C;
constexpr uint32_t kStart = 0x180000;

Bytes le(uint64_t value, size_t size = 4) {
    return Bytes(reinterpret_cast<const char*>(&value), size);
}

Bytes be(uint64_t value, size_t size = 4) {
    const Bytes bytes = le(value, size);
    return {bytes.rbegin(), bytes.rend()};
}

Bytes command(uint32_t kind, const Bytes& body) {
    return le(kind) + le(body.size() + 8) + body;
}

Bytes segment(uint64_t address, uint64_t size, uint64_t offset = 0, uint64_t file_size = 0, Bytes name = "",
              size_t word = 8) {
    name.resize(16);
    return command(word == 8 ? 0x19 : 1, name + le(address, word) + le(size, word) + le(offset, word) +
                                             le(file_size, word) + Bytes(16, 0));
}

Bytes thread(uint64_t entry, uint32_t words = 42) {
    return command(5, le(4) + le(words) + Bytes(128, 0) + le(entry, 8) + Bytes(32, 0));
}

Bytes main_at(uint64_t offset) {
    return command(0x80000028, le(offset, 8) + le(0, 8));
}

Bytes image(const std::vector<Bytes>& commands, uint32_t cpu = kX64) {
    Bytes table;
    for (const Bytes& bytes : commands) table += bytes;
    const bool wide = cpu != kI386;
    return le(0xFEEDFACE + wide) + le(cpu) + le(3) + le(2) + le(commands.size()) + le(table.size()) +
           Bytes(wide ? 8 : 4, 0) + table;
}

Bytes universal(const std::vector<std::pair<uint32_t, Bytes>>& slices, size_t word = 4) {
    Bytes table = be(word == 8 ? 0xCAFEBABF : 0xCAFEBABE) + be(slices.size()), body;
    const size_t start = 8 + slices.size() * (8 + 3 * word);
    for (const auto& [cpu, slice] : slices) {
        table += be(cpu) + be(3) + be(start + body.size(), word) + be(slice.size(), word) + be(0, word);
        body += slice;
    }
    return table + body;
}

Bytes patched(Bytes bytes, size_t offset, const Bytes& patch) {
    return bytes.replace(offset, patch.size(), patch);
}

// The message, or the entry address in hexadecimal.
std::string load(const Bytes& file, LoadedProgram (*loader)(MachoSlice) = macho_load_program) {
    const std::vector<uint8_t> exact(file.begin(), file.end());  // so that reading past the end is caught
    const LoadedProgram program = loader({exact.data(), exact.size()});
    return program.error ? program.error : (std::ostringstream() << std::hex << program.entry).str();
}

TEST(Loader, FindsTheEntryOrSaysWhyNot) {
    const Bytes text = segment(kStart, 0x100, 0, 32), entry = thread(kStart + 4), good = image({text, entry});
    const Bytes narrow = image({}, kI386), not_found = "no x86_64 Mach-O binary found";
    const std::pair<Bytes, std::string> cases[] = {
        {good, "180004"},
        {image({text, main_at(8)}), "180008"},
        {image({main_at(8), text, entry, command(0x77, "skipped")}), "180004"},
        {image({segment(0, 0x1000, 0, 0, "__PAGEZERO"), segment(0, 0), text, entry}), "180004"},
        {image({segment(0x2FF000, 0x1000), thread(0x2FFFFF)}), "2fffff"},
        {universal({{kI386, narrow}, {kX64, good}}), "180004"},
        {universal({{kI386, narrow}, {kX64, good}}, 8), "180004"},

        {"\xCF\xFA", not_found},
        {narrow, not_found},
        {image({text, entry}, kArm64), not_found},
        {universal({{kArm64, good}}), not_found},
        {good.substr(0, 31), "invalid Mach-O header"},
        {be(0xCAFEBABE), "invalid fat Mach-O header"},
        {patched(universal({{kX64, good}}), 4, be(0xFFFFFFFF)), "invalid fat Mach-O table"},
        {universal({{kX64, narrow + "padding"}}), "invalid x86_64 Mach-O slice"},
        {patched(universal({{kX64, good}}, 8), 16, be(-8, 8)), "invalid x86_64 Mach-O slice"},

        {good.substr(0, good.size() - 1), "invalid Mach-O load command table"},
        {patched(good, 16, le(3)), "truncated Mach-O load command"},
        {patched(good, 36, le(4)), "invalid Mach-O load command size"},
        {patched(good, 36, le(1000)), "invalid Mach-O load command size"},
        {image({command(0x19, Bytes(63, 0))}), "invalid Mach-O segment command"},
        {image(std::vector<Bytes>(17, text)), "too many Mach-O segments"},
        {image({segment(kStart, 8, 0, 9)}), "Mach-O segment address overflow"},
        {image({segment(kStart, -0x1000)}), "Mach-O segment address overflow"},
        {image({segment(kStart, 8, 1ull << 32)}), "Mach-O segment address overflow"},
        {image({segment(kStart, 8, 0xFFFFFFFF, 8)}), "Mach-O segment extends past end of file"},
        {image({text, thread(kStart, 0x40000001)}), "invalid Mach-O thread state"},
        {image({text, thread(1ull << 32)}), "Mach-O entry point maps above 32-bit physical memory"},
        {image({text, command(0x80000028, Bytes(15, 0))}), "invalid Mach-O entry command"},
        {image({entry}), "no loadable Mach-O segments found"},
        {image({text, main_at(32)}), "no x86_64 Mach-O entry point found"},

        {image({text, thread(kStart - 1)}), "Mach-O entry point maps below application memory"},
        {image({text, thread(0x300000)}), "Mach-O entry point maps above application memory"},
        {image({text, segment(kStart - 1, 1), entry}), "Mach-O segment maps below application memory"},
        {image({text, segment(0x2FF000, 0x1001), entry}), "Mach-O segment maps above application memory"},
    };
    host::SimulatedPc pc;
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        *physical_memory(kStart) = 0x55;
        EXPECT_EQ(load(test.first), test.second);
        if (test.second.size() > 6) EXPECT_EQ(*physical_memory(kStart), 0x55) << "a refused file was written";
    }
}

TEST(Loader, CopiesTheFileBytesAndZeroesTheRest) {
    host::SimulatedPc pc;
    std::fill_n(physical_memory(kStart), 8, 'x');
    ASSERT_EQ(load(image({segment(kStart + 1, 6, 4, 4), thread(kStart + 1)})), "180001");
    EXPECT_EQ(Bytes(physical_memory(kStart), physical_memory(kStart + 8)), "x" + le(kX64) + le(0, 2) + "x");
}

TEST(Loader, ReadsThe32BitForm) {
    host::SimulatedPc pc;
    const Bytes entry = command(5, le(1) + le(16) + Bytes(40, 0) + le(kStart + 2) + Bytes(20, 0));
    const auto load_32 = [](const std::vector<Bytes>& commands) {
        return load(image(commands, kI386), macho_load_i386_image);
    };
    EXPECT_EQ(load_32({segment(kStart, 8, 0, 8, "", 4), entry}), "180002");
    EXPECT_EQ(load_32({segment(kStart, 8, 0, 9, "", 4), entry}),
              "Mach-O segment file size exceeds memory size");
    EXPECT_EQ(load_32({segment(kStart, -1, 0, 0, "", 4), entry}), "Mach-O segment address overflow");
    EXPECT_EQ(load_32({segment(kStart, 8, 0, 8, "", 4), thread(kStart)}), "no i386 Mach-O entry point found");
}

}  // namespace
