// The whole kernel on a simulated PC: start-up, and what the shell and the API do when things go wrong.
#include <gmock/gmock.h>

#include "kernel/core/api_host.h"
#include "kernel/core/platform/machine.h"
#include "kernel/core/shell/program_buffer.h"
#include "kernel/core/shell/shell.h"
#include "kernel/core/startup.h"
#include "kernel/storage/mount.h"
#include "tests/host/checked_heap.h"
#include "tests/host/simulated_pc.h"

namespace {

using testing::ElementsAre;
using Lines = std::vector<std::string>;

// A disk whose boot volume lies where the kernel looks when the boot stage names no place.
class Kernel : public testing::Test {
protected:
    // The machine already exists as a member when this body runs, so the volume can be formatted
    // through the drive calls. That must come before the boot, which looks for it.
    Kernel() {
        FilesystemState volume;
        EXPECT_TRUE(volume_format(volume, {0x80, 65, 4000}, FilesystemKind::Ekfs64));
        EXPECT_EQ(volume_flush(volume), WriteOutcome::Done);
        // The line is copied into the log, since a string_view does not own its text.
        pc.on_log_line = [this](std::string_view line) { log.emplace_back(line); };
        boot();
    }
    // The files belong to global state that outlives the fixture, so they are released here, while
    // the simulated machine still exists.
    ~Kernel() override { fs_release_files(); }

    Lines boot() {
        // The program buffer is global and would survive a simulated reboot. Clearing it means
        // that what a test finds there afterwards was loaded by start-up.
        gProgramLines.clear();
        log.clear();
        start_kernel();
        return log;
    }

    // What the lines log, without their echoes.
    Lines type(const Lines& lines) {
        // Entries arrive through the log callback while the lines run, so the old ones have to go
        // first and the echoes, which begin with "@ ", can be removed at the end.
        log.clear();
        for (const std::string& line : lines) shell_execute_line(line.c_str());
        std::erase_if(log, [](const std::string& line) { return line.starts_with("@ "); });
        return log;
    }

    // The disk is exactly 65 + 4000 sectors long, so the volume formatted above ends with it.
    std::vector<uint8_t> disk = std::vector<uint8_t>(4065 * 512);
    host::SimulatedPc pc{{.boot_disk = disk}};
    Lines log;
};

TEST_F(Kernel, RunsTheTextScriptElseTheBytecode) {
    // An empty volume is no error: start-up finds neither script and logs nothing.
    EXPECT_THAT(boot(), ElementsAre());

    // The bytecode is saved while the buffer holds the line. The buffer is then emptied and saved
    // as text, and an empty text script makes start-up turn to the bytecode, which runs without
    // filling the buffer.
    type({"> print('bytecode')", "SAVEBC", "NEW", "SAVE"});
    EXPECT_THAT(boot(), ElementsAre("bytecode"));
    EXPECT_THAT(type({"LIST"}), ElementsAre("(empty)"));

    // A text script that fails is not followed by the bytecode, and it stays in the buffer where
    // it can be listed and mended.
    type({"> assert(false)", "SAVE"});
    EXPECT_THAT(boot(), testing::AllOf(testing::Not(testing::IsEmpty()),
                                       testing::Not(testing::Contains("bytecode"))));
    EXPECT_THAT(type({"LIST"}), ElementsAre("1 assert(false)"));

    // Plain text under the bytecode's name is not valid bytecode. With the text script empty
    // again, start-up tries it and reports both the cause and the file.
    type({"SAVE startup.esbc", "NEW", "SAVE"});
    EXPECT_THAT(boot(), ElementsAre(testing::StartsWith("ERROR: "), "ERROR: failed to run /startup.esbc"));
}

// A line that the editor holds is acted on whole; a longer one not at all, and the next line is read.
TEST_F(Kernel, ALineIsActedOnWholeOrNotAtAll) {
    // The first line has 601 characters against a limit of 511. Its echo shows the first 509,
    // nothing of it enters the buffer, and LIST is still read as a line of its own.
    pc.type(">" + std::string(600, 'x') + "\nLIST\n");
    shell_prompt_once();
    EXPECT_THAT(log, ElementsAre("@ >" + std::string(508, 'x'), "line too long: at most 511 characters",
                                 "@ LIST", "(empty)"));
    // With the leading ">" this is exactly 511 characters, the longest line that is accepted.
    type({"NEW", ">" + std::string(510, 'y')});
    ASSERT_EQ(gProgramLines.size(), 1u);
    EXPECT_EQ(gProgramLines[0].c_str(), std::string(510, 'y'));
    EXPECT_THAT(type({std::string(512, 'z')}), ElementsAre("line too long: at most 511 characters"));
}

TEST_F(Kernel, ANameOf241CharactersIsNoProgram) {
    const std::string name(240, 'p');
    // These four bytes are the magic number of a 64-bit Mach-O file, enough to be taken for a
    // program but too few for a header. The error about the header therefore proves that the file
    // was found.
    ASSERT_TRUE(fs_write_file(name.c_str(), "\xCF\xFA\xED\xFE", 4));
    EXPECT_THAT(type({name}), ElementsAre("RUN " + name, "ERROR: invalid Mach-O header"));
    // One character more must not be cut back to 240, which would find the file above.
    EXPECT_THAT(type({name + "p"}), testing::Not(testing::Contains("ERROR: invalid Mach-O header")));
}

TEST_F(Kernel, ACommandTakesItsPathWhole) {
    // With its slash the first path has 240 characters. The longer one begins with the same
    // characters, so cutting it short would reach the first file and overwrite it with "second".
    const std::string name(239, 'q'), longer = "/" + std::string(300, 'q');
    // The path has 259 characters as typed but comes down to "short" once ".." is resolved, so the
    // length that counts is that of the result.
    const std::string spelled = std::string(250, 'z') + "/../short";  // more than an argument used to hold
    EXPECT_THAT(type({"> first", "SAVE /" + name, "SAVE " + spelled, "NEW", "> second", "SAVE " + longer,
                      "SAVEBC " + longer, "LOAD " + longer, "RUNBC " + longer, "LOAD /" + name, "LIST"}),
                ElementsAre("SAVED " + name, "SAVED short", "OK", "ERROR: SAVE failed",
                            "ERROR: SAVEBC failed", "ERROR: LOAD failed",
                            "ERROR: failed to open bytecode file", "LOADED " + name, "1 first"));
    // The shell turns the escape into a zero byte. Treating that as the end of the name would
    // create a file called "a".
    EXPECT_THAT(type({"SAVE \"a\\x00b\""}), ElementsAre("ERROR: SAVE failed"));
    EXPECT_EQ(fs_find_file("a"), kNoFile);
}

TEST_F(Kernel, TheBufferSurvivesALackOfMemory) {
    const std::string text(300, 'x');
    // This leaves two lines in the buffer, "kept" and a long one, and a file that holds the long
    // text.
    type({">" + text, "SAVE a", "1> kept", ">" + text});
    // Just the errors are logged from here on, as copying the long echoes would itself need memory
    // that the limit denies.
    pc.on_log_line = [this](std::string_view line) {
        if (line.starts_with("ERROR")) log.emplace_back(line);
    };
    // The commands are put together before the limit applies, because they are longer than it
    // allows.
    const Lines attempts = {">" + text, "1>" + text, "SAVE b", "LOAD a"};
    {
        const host::AllocationLimit limit(256);
        type(attempts);
    }
    EXPECT_THAT(log, ElementsAre("ERROR: script buffer full", "ERROR: overwrite failed", "ERROR: SAVE failed",
                                 "ERROR: LOAD failed"));
    // The failed overwrite and the failed load both leave the lines as they were.
    ASSERT_EQ(gProgramLines.size(), 2u);
    EXPECT_STREQ(gProgramLines[0].c_str(), "kept");
}

TEST_F(Kernel, FileStatusTellsUnreadableFromMissing) {
    ASSERT_TRUE(fs_write_file("note", "hello", 5));
    FileEntry& note = gFilesystem.files[fs_find_file("note")];
    // Marking the contents as not loaded makes the next access go to the drive, where every
    // request now fails.
    note.loaded = false;
    pc.on_request = [](const FirmwareThunkCommand&) { return false; };

    EkapStatInfo info = {};
    EXPECT_EQ(ek_kernel_program_stat_file("missing", &info), 0u);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(ek_kernel_program_stat_file("note", &info), 0u);
    // Both calls return 0, but the unreadable file still reports its size of 5 with a zero
    // address, while the missing one reports size 0.
    EXPECT_EQ(std::pair(info.address, info.size), std::pair(0u, 5u));
}

TEST_F(Kernel, ProgramsReachNoFileThroughAPathTooLong) {
    // The longer path shares its first 240 name characters with the real file, so a path that was
    // cut short would overwrite, delete or find that file.
    const std::string name(240, 'q'), longer = "/" + std::string(300, 'q');
    ASSERT_TRUE(ek_kernel_program_write_file(name.c_str(), "first", 5));
    EkapStatInfo info = {};
    EXPECT_EQ(ek_kernel_program_write_file(longer.c_str(), "second", 6), 0u);
    EXPECT_EQ(ek_kernel_program_delete_file(longer.c_str()), 0u);
    EXPECT_EQ(ek_kernel_program_stat_file(longer.c_str(), &info), 0u);
    ASSERT_EQ(ek_kernel_program_stat_file(("/" + name).c_str(), &info), 1u);
    // The original contents show that neither the write nor the deletion reached the file.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(uintptr_t{info.address}), info.size), "first");
}

TEST(KernelWithoutEfi, ReportsOnVgaAndSerialAndHalts) {
    // The machine is built inside the function so that it exists in the child process that the
    // death test starts.
    const auto boot_and_report = [] {
        host::SimulatedPc pc({.efi = false});
        // The kernel halts after the failed mount, so the evidence is gathered at that point and
        // the process ends there with status 0.
        pc.on_halt = [&] {
            std::string screen;
            // A VGA text cell is two bytes, the character and then its attribute, hence the step
            // of two.
            for (int cell = 0; cell < 80 * 25; ++cell)
                screen += static_cast<char>(*physical_memory(0xB8000 + 2 * cell));
            // EXPECT_EXIT compares its pattern with standard error, so the serial output and the
            // screen are both written there.
            std::fprintf(stderr, "serial %s screen %s", pc.serial_output.c_str(), screen.c_str());
            std::_Exit(0);
        };
        start_kernel();
    };
    EXPECT_EXIT(boot_and_report(), testing::ExitedWithCode(0),
                "serial .ERROR: failed to mount EKFS\r\n screen .*Kelmora OS.*ERROR: failed to mount EKFS");
}

}  // namespace
