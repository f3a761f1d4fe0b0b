// Other tools read what we write, and we read what they write.
#include <filesystem>
#include <fstream>
#include <functional>

#include "kernel/storage/clusters.h"
#include "kernel/storage/fat/format.h"
#include "kernel/storage/fat/short_name.h"
#include "kernel/storage/space.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

using testing::HasSubstr;

// Runs a command line in which $DISK is the disk, and returns what it printed.
std::string run(const Disk& disk, const std::string& command, bool must_succeed = true) {
    const std::string line =
        "export PATH=$PATH:/usr/sbin:/sbin LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1; DISK=" + disk.path() + "; (" +
        command + ") 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    std::string output;
    for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
    const int status = pclose(pipe);
    EXPECT_TRUE(status == 0 || !must_succeed) << command << "\n" << output;
    gStorageScanValid = false;
    return output;
}

std::string fsck(const Disk& disk) {
    return run(disk, "fsck.fat -n $DISK", false);
}

// Our boot sector has a label that the root does not repeat, and we keep no count of free clusters. What the
// checker said of their volume before we wrote it is no news either.
void expect_fsck_to_find_nothing_new(const Disk& disk, const std::string& said_before = "") {
    std::istringstream lines(fsck(disk));
    int summaries = 0;
    for (std::string line; std::getline(lines, line);) {
        summaries += line.ends_with(" clusters");
        if (!line.empty() && said_before.find(line + "\n") != std::string::npos) continue;
        EXPECT_THAT(line, testing::MatchesRegex("|fsck.fat [0-9].*|Label in boot sector is .*|"
                                                "  Auto-removing label from boot sector.|"
                                                "Free cluster summary uninitialized .*|"
                                                "Leaving filesystem unchanged.|.* files, [0-9/]+ clusters"));
    }
    EXPECT_EQ(summaries, 1);
}

class Folder {
public:
    Folder() : path(mkdtemp((testing::TempDir() + "storage-XXXXXX").data())) {}
    ~Folder() { std::filesystem::remove_all(path); }

    void fill(const Files& files) const {
        for (const auto& [name, content] : files) {
            std::filesystem::create_directories((path / name).parent_path());
            std::ofstream(path / name, std::ios::binary) << content;
        }
    }

    Files files() const {
        Files files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_directory()) continue;
            std::ifstream input(entry.path(), std::ios::binary);
            files[entry.path().lexically_relative(path)].assign(std::istreambuf_iterator<char>(input), {});
        }
        return files;
    }

    const std::filesystem::path path;
};

// The tool shows a plain 8.3 name in upper case and we show it in lower case, so these names have none.
Files sample_files() {
    Files files = {{"Empty", ""},
                   {"A name of 26 characters.md", noise(512, 1)},
                   {"Documents/Letters of 2026/To the landlord.txt", noise(70'001, 2)}};
    for (int i = 0; i < 40; ++i) files["Documents/Quarterly report " + std::to_string(i)] = noise(i * 31, i);
    return files;
}

struct TheirFormat {
    const char* options;
    uint32_t sectors;
};

constexpr TheirFormat kTheirFat12 = {"-F 12", 2880}, kTheirFat16 = {"-F 16 -s 4", 20'000},
                      kTheirFat32 = {"-F 32 -s 1", 70'000};
constexpr TheirFormat kTheirFormats[] = {kTheirFat12, kTheirFat16, kTheirFat32};

// Formats the disk with their tool, then runs `commands` in a folder that holds `files`.
void make_their_volume(const Disk& disk, const std::string& format, const Files& files,
                       const std::string& commands) {
    const Folder folder;
    folder.fill(files);
    run(disk, "mkfs.fat " + format + " $DISK && cd " + folder.path.string() + " && " + commands);
}

Files copied_out(const Disk& disk) {
    const Folder folder;
    run(disk, "mcopy -s -i $DISK '::*' " + folder.path.string());
    return folder.files();
}

TEST(Interop, WeReadAndChangeTheirFatVolumes) {
    const std::pair<const char*, uint32_t> formats[] = {
        {"-F 12 -n LABEL", 2880}, {"-F 16 -s 4 -f 1", 20'000}, {"-F 32 -s 1", 70'000}};
    for (const auto& [options, sectors] : formats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        Files files = sample_files();
        // The early file leaves a hole and a deleted record, so a later one is split.
        make_their_volume(rig.disk, options, files,
                          "mcopy -i $DISK A* '::An early file' && mcopy -i $DISK A* :: &&"
                          " mdel -i $DISK '::An early file' && mcopy -s -i $DISK D* E* :: &&"
                          " mattrib -i $DISK +r ::Empty");
        ASSERT_TRUE(mount(1));
        EXPECT_TRUE(holds(files));

        EXPECT_FALSE(put("Empty", "it is read-only"));
        ASSERT_TRUE(put("Documents/New one", files["Documents/New one"] = noise(3000, 5)));
        expect_fsck_to_find_nothing_new(rig.disk);
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
        EXPECT_THAT(run(rig.disk, "mattrib -i $DISK ::Empty"), HasSubstr(" R "));
    }
}

// What other systems see of a volume: its label and serial, and every name with its case, size and times.
std::string seen_by_them(const Disk& disk, uint32_t start = 0) {
    const std::string offset = std::to_string(uint64_t{start} * 512);
    return run(disk, "blkid -p -O " + offset + " -o export $DISK | grep -E '^(LABEL|LABEL_FATBOOT|UUID)='") +
           run(disk, "mdir -/ -a -i $DISK@@" + offset + " ::") +
           run(disk, "mattrib -/ -i $DISK@@" + offset + " ::");
}

TEST(Interop, OurRewriteKeepsWhatTheySee) {
    const Files files = {{"notes.txt", "lower case by its flags"},
                         {"UP.TXT", "upper case without them"},
                         {"lower.TXT", "the base alone in lower case"},
                         {"Mixed.Txt", "a long name"},
                         {"Folder/inner.txt", "below"}};
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        make_their_volume(rig.disk, std::string("-n 'THEIR DISK' -i 1234ABCD ") + options, files,
                          "touch -d '2021-03-04 05:06:08' * Folder/* && mcopy -m -s -i $DISK * ::");
        const std::string before = seen_by_them(rig.disk);
        ASSERT_THAT(before, HasSubstr("UUID=1234-ABCD"));
        ASSERT_THAT(before, HasSubstr("::/notes.txt"));
        ASSERT_THAT(before, HasSubstr("2021-03-04   5:06"));

        ASSERT_TRUE(mount(1));
        ASSERT_TRUE(storage_defragment_device(1));
        EXPECT_EQ(seen_by_them(rig.disk), before);

        // A write rewrites the volume too; the new file shows in lower case, with a valid date.
        ASSERT_TRUE(put("added.txt", "ours"));
        const std::string after = seen_by_them(rig.disk);
        std::istringstream lines(before);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("2021-03-04") != std::string::npos || line.find("::/") != std::string::npos)
                EXPECT_THAT(after, HasSubstr(line));
        }
        EXPECT_THAT(after, HasSubstr("::/added.txt"));
        EXPECT_THAT(after, testing::ContainsRegex("added +txt +4 1980-01-01"));
        expect_fsck_to_find_nothing_new(rig.disk);
    }
}

// A plain name that they wrote after a long one keeps its own 8.3 record, though the long one's stand-in
// would come first in a fresh count.
TEST(Interop, OurStandInsTakeNoNameOfTheirs) {
    Rig rig(2880);
    make_their_volume(rig.disk, "-F 12", {{"AVERYL~1.TXT", "plain"}, {"averylongname.txt", "long"}},
                      "mcopy -i $DISK AVERYL~1.TXT averylongname.txt :: &&"
                      " mren -i $DISK ::AVERYL~1.TXT ::first.txt && mcopy -i $DISK AVERYL~1.TXT ::");
    const std::string before = seen_by_them(rig.disk);
    ASSERT_THAT(before, HasSubstr("AVERYL~2 TXT"));

    ASSERT_TRUE(mount(1));
    ASSERT_TRUE(storage_defragment_device(1));
    EXPECT_EQ(seen_by_them(rig.disk), before);
}

// How their listing shows the 8.3 record that a name has as it stands: "AVERYL~1 TXT".
std::string listed_record(const std::string& name) {
    const size_t dot = std::min(name.rfind('.'), name.size());
    std::string record = name.substr(0, dot);
    record.resize(8, ' ');
    record += ' ' + (dot < name.size() ? name.substr(dot + 1) : "");
    record.resize(12, ' ');
    for (char& c : record) c = static_cast<char>(std::toupper(c));
    return record;
}

// Other systems look a name up by its 8.3 record too, so a name that such a record says as it stands,
// capitals and all, must have that record: a stand-in for a longer name that took it would be found in its
// place.
TEST(Interop, AnEightThreeNameKeepsItsRecordFromStandIns) {
    const struct {
        TheirFormat format;
        std::vector<std::string> theirs;  // written with their tool before the mount
        std::vector<std::string> ours;    // then by us, in this order
        std::string looked_up;            // a name of ours, or the folder of one
    } cases[] = {
        {kTheirFat16, {}, {"averylongname.txt", "AVERYL~1.TXT"}, "AVERYL~1.TXT"},
        {kTheirFat16, {"averylongname.txt"}, {"AVERYL~1.TXT"}, "AVERYL~1.TXT"},
        {kTheirFat16, {}, {"averylongname.txt", "averylongname2.txt", "AVERYL~2.TXT"}, "AVERYL~2.TXT"},
        {kTheirFat12, {}, {"Folder/averylongname.txt", "Folder/AVERYL~1.TXT"}, "Folder/AVERYL~1.TXT"},
        {kTheirFat32, {"Folder/averylongname.txt"}, {"Folder/AVERYL~1.TXT"}, "Folder/AVERYL~1.TXT"},
        {kTheirFat32, {}, {"Long folder name/a", "LONGFO~1/b"}, "LONGFO~1"},
        {kTheirFat12, {}, {"averylongname.txt", "Averyl~1.Txt"}, "Averyl~1.Txt"},
    };
    for (const auto& [format, theirs, ours, looked_up] : cases) {
        SCOPED_TRACE(testing::Message() << format.options << ", " << looked_up);
        Rig rig(format.sectors);
        // Each file is as long as its place in the list, so that a listing tells them apart.
        Files files;
        std::string commands = "true";
        for (const auto& path : theirs) {
            files[path] = std::string(100 + files.size(), 't');
            commands += " && mcopy -s -i $DISK '" + path.substr(0, path.find('/')) + "' ::";
        }
        make_their_volume(rig.disk, format.options, files, commands);
        ASSERT_TRUE(mount(1));
        for (const auto& path : ours)
            ASSERT_TRUE(put(path, files[path] = std::string(100 + files.size(), 'o')));

        const size_t slash = looked_up.rfind('/') + 1;
        const std::string name = looked_up.substr(slash);
        std::istringstream lines(run(rig.disk, "mdir -i $DISK '::/" + looked_up.substr(0, slash) + "'"));
        std::string line;
        while (std::getline(lines, line) && !line.starts_with(listed_record(name))) continue;
        EXPECT_THAT(line, testing::EndsWith("  " + name));
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
        expect_fsck_to_find_nothing_new(rig.disk);
    }
}

// Pieces of a long name that do not lead to their short record are what is left of a name changed or
// deleted without them. They read the short name there, and so must we, or a rewrite renames the file.
TEST(Interop, ALongNameLeftBehindIsNotRevived) {
    Rig rig(2880);
    make_their_volume(rig.disk, "-F 12", {{"A name of 26 characters.md", "x"}},
                      "mcopy -i $DISK 'A name of 26 characters.md' ::");
    const uint32_t root = rig.disk.get<uint16_t>(0, 14) + 2 * rig.disk.get<uint16_t>(0, 22);
    const std::string sound = rig.disk.snapshot();
    const struct {
        size_t offset;
        std::string bytes, name;
    } damages[] = {
        {2 * 32, "RENAMED MD ", "renamed.md"},  // the short record was renamed alone
        {0, "\xE5", "anameo~1.md"},             // the first piece was deleted alone
        {0, "\x43", "anameo~1.md"},             // the first piece counts one too many
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        rig.disk.restore(sound);
        rig.disk.set_text(root, damage.offset, damage.bytes);
        const std::string before = seen_by_them(rig.disk);
        ASSERT_TRUE(mount(1));
        EXPECT_TRUE(holds({{damage.name, "x"}}));
        ASSERT_TRUE(storage_defragment_device(1));
        EXPECT_EQ(seen_by_them(rig.disk), before);
    }
}

// A write and a delete of another file leave every volume as they saw it before.
void write_and_delete_another_file() {
    ASSERT_TRUE(put("another.txt", "for a moment"));
    ASSERT_TRUE(fs_delete_file("another.txt"));
}

// Their label tool keeps a label in mixed case as a long name before the root's label record.
TEST(Interop, OurRewriteKeepsTheLongFormOfTheirLabel) {
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        make_their_volume(rig.disk, options, {{"kept.txt", "kept"}},
                          "mcopy -i $DISK kept.txt :: && mlabel -i $DISK '::Lab El 1'");
        const std::string before = seen_by_them(rig.disk);
        ASSERT_THAT(before, HasSubstr("Volume in drive : is Lab El 1"));
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(mount(1));
        write_and_delete_another_file();
        EXPECT_EQ(seen_by_them(rig.disk), before);
        expect_fsck_to_find_nothing_new(rig.disk, checked);
    }
}

// A label's long name that counts down from more pieces than any name has is more than we keep, and the
// volume is held read-only rather than lose it; one of the most that a name has is kept as it lies.
TEST(Interop, ALabelLongNameTooLongToKeepHoldsTheVolumeReadOnly) {
    for (const size_t pieces : {20, 21}) {
        SCOPED_TRACE(testing::Message() << pieces << " pieces");
        Rig rig(2880);
        // The label's record and the file's, which their tool puts first and second in the root.
        make_their_volume(rig.disk, "-F 12 -n 'LAB EL 1'", {{"kept.txt", "kept"}},
                          "mcopy -i $DISK kept.txt ::");
        const uint32_t root = rig.disk.get<uint16_t>(0, 14) + 2 * rig.disk.get<uint16_t>(0, 22);
        std::memmove(rig.disk.at(root, pieces * 32), rig.disk.at(root), 2 * 32);
        FatShortName label;
        std::memcpy(label.text, rig.disk.at(root, pieces * 32), sizeof label.text);
        for (size_t piece = pieces; piece > 0; --piece) {
            uint8_t* record = rig.disk.at(root, (pieces - piece) * 32);
            std::memset(record, 0, 32);
            record[0] = static_cast<uint8_t>(piece | (piece == pieces ? 0x40 : 0));
            record[11] = kFatLongName;
            record[kLongNameChecksumOffset] = fat_short_name_checksum(label);
            for (const uint8_t offset : kLongNameUnitOffsets) ek::store_le<uint16_t>(record + offset, 'a');
        }
        const std::string records(reinterpret_cast<const char*>(rig.disk.at(root)), (pieces + 1) * 32);

        rig.traffic = {};
        ASSERT_TRUE(mount(1));
        EXPECT_EQ(get("kept.txt"), "kept");
        if (pieces == 21) {
            EXPECT_TRUE(storage_device_is_read_only(device_at()));
            EXPECT_FALSE(put("new", "would drop the label's long name"));
            EXPECT_EQ(rig.traffic.writes, 0u);
        } else {
            write_and_delete_another_file();
        }
        EXPECT_TRUE(std::memcmp(rig.disk.at(root), records.data(), records.size()) == 0);
    }
}

// Backup tools read the archive bit to tell what changed, and a hidden or system file is not an ordinary one.
TEST(Interop, OurRewriteKeepsTheAttributesOfWhatWeDidNotWrite) {
    const struct {
        const char* path;
        const char* attributes;  // theirs, given to mattrib
        const char* afterwards;  // as mattrib shows them once we wrote the file, or null when we did not
    } files[] = {
        {"noarc.txt", "-a", nullptr},
        {"hidden.txt", "+h", nullptr},
        {"system.sys", "+s", nullptr},
        {"all.txt", "+h +s +r -a", nullptr},
        {"Hidden folder", "+h", nullptr},
        {"Hidden folder/in.txt", "-a", nullptr},
        {"rewritten.txt", "+h -a", "  A   H      ::/rewritten.txt"},
        {"Folder/rewritten.txt", "+s -a", "  A  S       ::/Folder/rewritten.txt"},
    };
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        std::string commands = "mcopy -s -i $DISK * ::";
        for (const auto& file : files) {
            commands += std::string(" && mattrib -i $DISK ") + file.attributes + " '::" + file.path + "'";
        }
        make_their_volume(rig.disk, options,
                          {{"noarc.txt", "1"},
                           {"hidden.txt", "2"},
                           {"system.sys", "3"},
                           {"all.txt", "4"},
                           {"Hidden folder/in.txt", "5"},
                           {"rewritten.txt", "6"},
                           {"Folder/rewritten.txt", "7"}},
                          commands);
        const std::string before = run(rig.disk, "mattrib -/ -i $DISK ::");

        ASSERT_TRUE(mount(1));
        write_and_delete_another_file();
        EXPECT_EQ(run(rig.disk, "mattrib -/ -i $DISK ::"), before);
        for (const auto& file : files) {
            if (file.afterwards) ASSERT_TRUE(put(file.path, "written"));
        }
        ASSERT_TRUE(put("new.txt", "new"));
        const std::string after = run(rig.disk, "mattrib -/ -i $DISK ::");
        std::istringstream lines(before);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("rewritten") == std::string::npos) EXPECT_THAT(after, HasSubstr(line + "\n"));
        }
        for (const auto& file : files) {
            if (file.afterwards) EXPECT_THAT(after, HasSubstr(std::string(file.afterwards) + "\n"));
        }
        EXPECT_THAT(after, HasSubstr("  A          ::/new.txt\n"));
        expect_fsck_to_find_nothing_new(rig.disk);
    }
}

// What their listings show, but for the lines that name `changed` and those that count files and bytes.
std::vector<std::string> seen_but(const std::string& seen, const std::string& changed) {
    std::vector<std::string> kept;
    std::istringstream lines(seen);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" bytes") == std::string::npos &&
            (changed.empty() || line.find(changed) == std::string::npos))
            kept.push_back(line);
    }
    return kept;
}

// Other systems that knew a file by its stand-in 8.3 name find the same file under it after we changed
// another: a stand-in is chosen once, for a new name, and skips every number that a sibling holds.
TEST(Interop, AFileKeepsTheEightThreeNameThatTheyKnowItBy) {
    const std::string one = "Long File Name One.txt", two = "Long File Name Two.txt",
                      three = "Long File Name Three.txt", four = "Long File Name Four.txt";
    const Files files = {{one, "one"},
                         {two, "two"},
                         {three, "three"},
                         {".profile", "profile"},
                         {"Folder/" + one, "one"},
                         {"Folder/" + two, "two"},
                         {"Folder/" + three, "three"},
                         {"Long folder one/one", "one"},
                         {"Long folder two/two", "two"}};
    // In this order, so that they are numbered 1, 2 and 3.
    const auto copy_three_into = [&](const std::string& folder) {
        return "mcopy -i $DISK '" + one + "' '" + two + "' '" + three + "' ::" + folder;
    };
    const std::string copy_three = copy_three_into("");
    const std::string delete_one = " && mdel -i $DISK '::" + one + "'";
    const auto delete_first = [&] { return fs_delete_file(one.c_str()); };
    const auto write_another = [] { return put("another.txt", "another"); };
    const auto defragment = [] { return storage_defragment_device(1); };
    const struct {
        const char* what;
        TheirFormat format;
        std::string theirs;             // their commands
        std::vector<std::string> ours;  // then the files that we write
        std::function<bool()> change;
        std::string changed;  // in the names that the change touches, if they were listed before
        std::vector<std::pair<std::string, const char*>> found;  // an 8.3 path and what it holds, or null
    } cases[] = {
        {"we delete the first",
         kTheirFat16,
         copy_three,
         {},
         delete_first,
         one,
         {{"LONGFI~1.TXT", nullptr}, {"LONGFI~2.TXT", "two"}, {"LONGFI~3.TXT", "three"}}},
        {"they deleted the first",
         kTheirFat16,
         copy_three + delete_one,
         {},
         write_another,
         "",
         {{"LONGFI~1.TXT", nullptr}, {"LONGFI~2.TXT", "two"}, {"LONGFI~3.TXT", "three"}}},
        {"in a FAT32 folder",
         kTheirFat32,
         "mmd -i $DISK ::Folder && cd Folder && " + copy_three_into("Folder") +
             " && mdel -i $DISK '::Folder/" + one + "'",
         {},
         write_another,
         "",
         {{"FOLDER/LONGFI~1.TXT", nullptr},
          {"FOLDER/LONGFI~2.TXT", "two"},
          {"FOLDER/LONGFI~3.TXT", "three"}}},
        {"a defragment",
         kTheirFat16,
         copy_three + delete_one,
         {},
         defragment,
         "",
         {{"LONGFI~1.TXT", nullptr}, {"LONGFI~2.TXT", "two"}, {"LONGFI~3.TXT", "three"}}},
        {"we overwrite the second",
         kTheirFat16,
         copy_three + delete_one,
         {},
         [&] { return put(two, "written"); },
         two,
         {{"LONGFI~2.TXT", "written"}, {"LONGFI~3.TXT", "three"}}},
        {"files of ours",
         kTheirFat16,
         "true",
         {one, two, three},
         delete_first,
         one,
         {{"LONGFI~1.TXT", nullptr}, {"LONGFI~2.TXT", "two"}, {"LONGFI~3.TXT", "three"}}},
        {"folders that our writes made",
         kTheirFat16,
         "true",
         {"Long folder one/one", "Long folder two/two"},
         [] { return fs_delete_file("Long folder one/one"); },
         "one",
         {{"LONGFO~1/ONE", nullptr}, {"LONGFO~2/TWO", "two"}}},
        {"a new name takes the free number",
         kTheirFat16,
         copy_three + " && mdel -i $DISK '::" + two + "'",
         {},
         [&] { return put(four, "four"); },
         "",
         {{"LONGFI~1.TXT", "one"}, {"LONGFI~2.TXT", "four"}, {"LONGFI~3.TXT", "three"}}},
        {"a name beginning with a dot",
         kTheirFat12,
         "mcopy -i $DISK .profile ::",
         {},
         write_another,
         "",
         {{"PROFIL~1", "profile"}}},
        {"folders",
         kTheirFat12,
         "mcopy -s -i $DISK Long* :: && mdeltree -i $DISK '::Long folder one'",
         {},
         write_another,
         "",
         {{"LONGFO~1/ONE", nullptr}, {"LONGFO~2/TWO", "two"}}},
    };
    for (const auto& [what, format, theirs, ours, change, changed, found] : cases) {
        SCOPED_TRACE(what);
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, files, theirs);
        ASSERT_TRUE(mount(1));
        for (const std::string& path : ours) ASSERT_TRUE(put(path, files.at(path)));
        const std::string before = seen_by_them(rig.disk);
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(change());
        const std::vector<std::string> after = seen_but(seen_by_them(rig.disk), "");
        for (const std::string& line : seen_but(before, changed)) EXPECT_THAT(after, testing::Contains(line));
        for (const auto& [path, content] : found) {
            const std::string typed = run(rig.disk, "mtype -i $DISK '::/" + path + "'", content != nullptr);
            if (content)
                EXPECT_EQ(typed, content) << path;
            else
                EXPECT_THAT(typed, HasSubstr("not found")) << path;
        }
        expect_fsck_to_find_nothing_new(rig.disk, checked);
    }
}

// Calls `visit` with every short record on the disk that has one of these names: the records of a volume
// whose files have names and contents of their own.
template <typename Visit>
void for_each_record(const Disk& disk, const std::vector<std::string>& names, Visit visit) {
    for (size_t offset = 0; offset + kFatRecordBytes <= disk.bytes().size(); offset += kFatRecordBytes) {
        uint8_t* record = disk.bytes().data() + offset;
        if (record[0] != kFatEndOfDirectory && record[11] != kFatLongName &&
            std::ranges::find(names, std::string_view(reinterpret_cast<char*>(record), 11)) != names.end())
            visit(record);
    }
}

using Records = std::multimap<std::string, std::string>;

// The records with these names, by name, with their first clusters left out, which a rewrite may change.
Records records_on(const Disk& disk, const std::vector<std::string>& names) {
    Records records;
    for_each_record(disk, names, [&](const uint8_t* record) {
        std::string bytes(reinterpret_cast<const char*>(record), kFatRecordBytes);
        bytes.replace(offsetof(FatRecord, first_cluster_high), 2, 2, '\0');
        bytes.replace(offsetof(FatRecord, first_cluster_low), 2, 2, '\0');
        records.emplace(bytes.substr(0, 11), bytes);
    });
    return records;
}

// As simple writers leave them: creation time and date and access date 0, "not set".
void leave_dates_unset(const Disk& disk, const std::vector<std::string>& names) {
    for_each_record(disk, names, [](uint8_t* record) {
        std::memset(record + offsetof(FatRecord, created_hundredths), 0, 7);
    });
}

// The records of one of their folders: the root, or the folder that `path` names.
uint32_t folder_sector(const char* path = nullptr) {
    EXPECT_TRUE(mount(1));
    if (!path) {
        if (gFilesystem.kind == Kind::Fat32) return gFilesystem.cluster_sector(gFilesystem.fat.root_cluster);
        return gFilesystem.data_start - fat_root_sectors(gFilesystem.fat);
    }
    return gFilesystem.cluster_sector(gFilesystem.files[fs_find_file(path)].first_cluster);
}

// The 8.3 names of a small folder's short records in the order that they lie, the label's too.
std::vector<std::string> records_in_order(const Disk& disk, const char* path = nullptr) {
    std::vector<std::string> names;
    for (const uint8_t* record = disk.at(folder_sector(path)); record[0] != kFatEndOfDirectory;
         record += kFatRecordBytes) {
        if (record[0] != kFatDeleted && record[11] != kFatLongName)
            names.emplace_back(reinterpret_cast<const char*>(record), 11);
    }
    return names;
}

// The 8.3 names of a folder's files as their listing shows them, in its order and in capitals: "LOADER SYS".
std::vector<std::string> listed_in_order(const Disk& disk, const std::string& folder = "") {
    std::vector<std::string> listed;
    std::istringstream lines(run(disk, "mdir -a -i $DISK '::/" + folder + "'"));
    for (std::string line; std::getline(lines, line);) {
        if (line.size() <= 12 || line[0] == ' ' || line.starts_with("Directory for")) continue;
        listed.push_back(line.substr(0, 12));
        for (char& c : listed.back()) c = static_cast<char>(std::toupper(c));
    }
    return listed;
}

// Other systems list a folder in the order of its records, and the boot code of older system disks looks for
// its loader among the root's first ones. So a rewrite keeps the order of the records that stay, the label's
// among them wherever it lies; a new file comes after them all.
TEST(Interop, OurRewriteKeepsTheOrderOfTheirRootRecords) {
    const Files files = {{"LOADER.SYS", "loader"}, {"CORE.SYS", "core"}, {"SHELL.COM", "shell"}};
    const std::string loader = "mcopy -i $DISK LOADER.SYS :: && mattrib -i $DISK +s +h +r ::LOADER.SYS";
    const std::string rest = "mcopy -i $DISK CORE.SYS SHELL.COM ::";
    const struct {
        const char* what;
        std::string theirs;
        std::vector<std::string> records;  // the label's begins with SYSTEM
    } volumes[] = {
        {"the label last",
         loader + " && " + rest + " && mlabel -i $DISK ::SYSTEMDISK",
         {"LOADER  SYS", "CORE    SYS", "SHELL   COM", "SYSTEMDISK "}},
        {"the label between, with a long name",
         loader + " && mlabel -i $DISK '::System Disk' && " + rest,
         {"LOADER  SYS", "SYSTEM DISK", "CORE    SYS", "SHELL   COM"}},
        {"the label first",
         "mlabel -i $DISK ::SYSTEMDISK && " + loader + " && " + rest,
         {"SYSTEMDISK ", "LOADER  SYS", "CORE    SYS", "SHELL   COM"}},
    };
    const struct {
        const char* what;
        std::function<bool()> change;
        std::string gone, added;
    } changes[] = {
        {"a write", [] { return put("new.txt", "new"); }, "", "NEW     TXT"},
        {"an overwrite", [] { return put("shell.com", "written"); }, "", ""},
        {"a delete", [] { return fs_delete_file("core.sys"); }, "CORE    SYS", ""},
        {"a defragment", [] { return storage_defragment_device(1); }, "", ""},
    };
    for (const auto& [options, sectors] : kTheirFormats) {
        for (const auto& volume : volumes) {
            for (const auto& change : changes) {
                SCOPED_TRACE(testing::Message() << options << ", " << volume.what << ", " << change.what);
                Rig rig(sectors);
                make_their_volume(rig.disk, options, files, volume.theirs);
                ASSERT_EQ(records_in_order(rig.disk), volume.records);
                const std::string checked = fsck(rig.disk);

                ASSERT_TRUE(mount(1));
                ASSERT_TRUE(change.change());
                std::vector<std::string> records = volume.records;
                std::erase(records, change.gone);
                if (!change.added.empty()) records.push_back(change.added);
                EXPECT_EQ(records_in_order(rig.disk), records);
                std::vector<std::string> listed;
                for (const std::string& record : records) {
                    if (!record.starts_with("SYSTEM"))
                        listed.push_back(record.substr(0, 8) + ' ' + record.substr(8));
                }
                EXPECT_EQ(listed_in_order(rig.disk), listed);
                EXPECT_THAT(run(rig.disk, "mattrib -i $DISK ::LOADER.SYS"), HasSubstr("SHR"));
                expect_fsck_to_find_nothing_new(rig.disk, checked);
            }
        }
    }
}

// Other systems show the root's first label record, and no writer leaves a second one. A rewrite keeps the
// first where it lay.
TEST(Interop, OurRewriteKeepsTheLabelThatTheyShow) {
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        make_their_volume(
            rig.disk, options, {{"LOADER.SYS", "loader"}, {"CORE.SYS", "core"}},
            "mcopy -i $DISK LOADER.SYS :: && mlabel -i $DISK ::FIRST && mcopy -i $DISK CORE.SYS ::");
        uint8_t* end = rig.disk.at(folder_sector());
        while (end[0] != kFatEndOfDirectory) end += kFatRecordBytes;
        for_each_record(rig.disk, {"FIRST      "}, [&](const uint8_t* label) {
            std::memcpy(end, label, kFatRecordBytes);
            std::memcpy(end, "SECOND     ", 11);
        });
        ASSERT_EQ(records_in_order(rig.disk),
                  (std::vector<std::string>{"LOADER  SYS", "FIRST      ", "CORE    SYS", "SECOND     "}));
        const std::string shown = run(rig.disk, "mlabel -s -i $DISK ::");
        ASSERT_THAT(shown, HasSubstr("FIRST"));
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(mount(1));
        ASSERT_TRUE(put("new.txt", "new"));
        EXPECT_EQ(records_in_order(rig.disk),
                  (std::vector<std::string>{"LOADER  SYS", "FIRST      ", "CORE    SYS", "NEW     TXT"}));
        EXPECT_EQ(run(rig.disk, "mlabel -s -i $DISK ::"), shown);
        expect_fsck_to_find_nothing_new(rig.disk, checked);
    }
}

// Gives the file of this 8.3 record another long name of one piece and the same length, as some writers left
// it: "AVERYL~1.TXT" for the stand-in "AVERYL~2TXT", in place of the name that it has.
void rename_long_name(const Disk& disk, const std::string& record, const std::string& long_name) {
    int renamed = 0;
    for_each_record(disk, {record}, [&](uint8_t* short_record) {
        uint8_t* piece = short_record - kFatRecordBytes;
        ASSERT_EQ(piece[11], kFatLongName);
        for (size_t i = 0; i < long_name.size(); ++i)
            ek::store_le(piece + kLongNameUnitOffsets[i], uint16_t{static_cast<uint8_t>(long_name[i])});
        ++renamed;
    });
    ASSERT_EQ(renamed, 1);
}

// Other systems find a file by its 8.3 record and by its long name, in either case. A stand-in that a
// sibling's long name also gives would open two files, so a kept stand-in stays only where no other record
// answers to it either way; else it gets a free number as a new name's would, and so does a new name beside
// such a file.
TEST(Interop, AStandInThatASiblingsLongNameGivesIsNumberedAnew) {
    const std::string look_alike = "averylongname.txt", second = "averylongname2.txt";
    const struct {
        const char* what;
        TheirFormat format;
        std::string folder;  // "" or "Folder/"
        std::vector<std::string> theirs;
        std::string record, long_name;  // the 8.3 record of their last file and its long name as left
        std::vector<std::string> ours;
        std::vector<std::pair<std::string, std::string>> found;  // an 8.3 name and the long name it opens
    } cases[] = {
        {"the stand-in of a name given by another's long name",
         kTheirFat16,
         "",
         {look_alike, "Averyl~2.txt"},
         "AVERYL~2TXT",
         "AVERYL~1.TXT",
         {},
         {{"AVERYL~1.TXT", "AVERYL~1.TXT"}, {"AVERYL~2.TXT", "AVERYL~1.TXT"}, {"AVERYL~3.TXT", look_alike}}},
        {"in lower case, beside a second look-alike",
         kTheirFat32,
         "",
         {look_alike, second, "Averyl~3.txt"},
         "AVERYL~3TXT",
         "averyl~1.txt",
         {},
         {{"AVERYL~1.TXT", "averyl~1.txt"}, {"AVERYL~2.TXT", second}, {"AVERYL~4.TXT", look_alike}}},
        {"in a folder, with a new look-alike of ours",
         kTheirFat12,
         "Folder/",
         {look_alike, "Averyl~2.txt"},
         "AVERYL~2TXT",
         "AVERYL~1.TXT",
         {"averylongname3.txt"},
         {{"AVERYL~1.TXT", "AVERYL~1.TXT"},
          {"AVERYL~3.TXT", look_alike},
          {"AVERYL~4.TXT", "averylongname3.txt"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.format.sectors);
        Files files;
        std::string commands = "mmd -i $DISK ::Folder";
        for (const std::string& name : c.theirs) {
            files[c.folder + name] = name + " of theirs";
            commands += " && mcopy -i $DISK '" + c.folder + name + "' ::" + c.folder;
        }
        make_their_volume(rig.disk, c.format.options, files, commands);
        rename_long_name(rig.disk, c.record, c.long_name);
        files[c.folder + c.long_name] = files.extract(c.folder + c.theirs.back()).mapped();
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(mount(1));
        ASSERT_TRUE(put("another.txt", files["another.txt"] = "another"));
        for (const std::string& name : c.ours)
            ASSERT_TRUE(put(c.folder + name, files[c.folder + name] = name));
        for (const auto& [record, long_name] : c.found) {
            EXPECT_EQ(run(rig.disk, "mtype -i $DISK '::/" + c.folder + record + "'"),
                      files[c.folder + long_name])
                << record;
        }
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
        expect_fsck_to_find_nothing_new(rig.disk, checked);
    }
}

// Simple writers leave a record's creation time and date and its access date 0, "not set", and some give a
// folder's own record a later time than its "." and "..". Every record of what we did not write keeps its
// times byte for byte, whatever the rewrite; a file that we wrote keeps the time it was made.
TEST(Interop, OurRewriteKeepsTheTimesOfWhatWeDidNotWrite) {
    const std::vector<std::string> names = {"LAB EL 1   ", "KEPT    TXT", "FOLDER     ", ".          ",
                                            "..         ", "INNER   TXT", "AGAIN   TXT"};
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        make_their_volume(rig.disk, std::string("-n 'LAB EL 1' ") + options,
                          {{"kept.txt", "kept"}, {"Folder/inner.txt", "inner"}, {"again.txt", "again"}},
                          "mcopy -s -i $DISK * ::");
        leave_dates_unset(rig.disk, names);
        for_each_record(rig.disk, {"FOLDER     "}, [](uint8_t* record) {
            record[offsetof(FatRecord, modified_time) + 1] ^= 0x08;  // an hour later
        });
        auto before = records_on(rig.disk, names);
        ASSERT_EQ(before.size(), names.size());
        const std::string seen = seen_by_them(rig.disk);
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(mount(1));
        write_and_delete_another_file();
        ASSERT_TRUE(storage_defragment_device(1));
        EXPECT_EQ(records_on(rig.disk, names), before);
        EXPECT_EQ(seen_by_them(rig.disk), seen);

        ASSERT_TRUE(put("again.txt", "written"));
        auto after = records_on(rig.disk, names);
        const auto rewritten = ek::load_le<FatRecord>(after.find("AGAIN   TXT")->second.data());
        const auto made = ek::load_le<FatRecord>(before.find("AGAIN   TXT")->second.data());
        EXPECT_EQ(rewritten.created_time, made.created_time);
        EXPECT_EQ(rewritten.created_date, made.created_date);
        EXPECT_EQ(rewritten.modified_date, kFatFirstDay);
        after.erase("AGAIN   TXT");
        before.erase("AGAIN   TXT");
        EXPECT_EQ(after, before);
        EXPECT_EQ(seen_but(seen_by_them(rig.disk), "again"), seen_but(seen, "again"));
        expect_fsck_to_find_nothing_new(rig.disk, checked);
    }
}

// The reserved sectors of a FAT volume, with the counts of free clusters in the information sector and its
// backup left out: a rewrite changes them, and says that it does not know them.
std::string reserved_sectors_but_counts(const Disk& disk, uint32_t start) {
    const uint32_t reserved = disk.get<uint16_t>(start, 14);
    std::string bytes(reinterpret_cast<const char*>(disk.at(start)), size_t{reserved} * 512);
    const bool is_fat32 = disk.get<uint16_t>(start, 22) == 0;
    const uint32_t info = disk.get<uint16_t>(start, 48), backup = disk.get<uint16_t>(start, 50);
    for (const uint32_t sector : {info, backup + info}) {
        if (is_fat32 && sector < reserved) bytes.replace(size_t{sector} * 512 + 488, 8, 8, '?');
    }
    return bytes;
}

std::string first_difference(const std::string& before, const std::string& after) {
    const size_t at = std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin();
    if (at == before.size()) return "none";
    return "sector " + std::to_string(at / 512) + ", byte " + std::to_string(at % 512);
}

// A command line that writes `text`, in printf's notation, over the disk from that byte on.
std::string overwrite(uint64_t byte, const std::string& text) {
    return "printf '" + text + "' | dd of=$DISK bs=1 seek=" + std::to_string(byte) +
           " conv=notrunc status=none";
}

// Their boot sector may hold the code that boots the machine, the place of its partition and the media byte
// that the tables repeat; the sectors after it more boot code and the backup boot sector. Only the fields
// that describe the layout are ours, and they stay as they were while the layout does.
TEST(Interop, OurRewriteKeepsTheirBootSector) {
    const std::string copy = "mcopy -i $DISK kept.txt ::";
    const struct {
        const char* what;
        const char* options;
        uint32_t sectors;
        uint32_t start;  // of the partition, or 0 for a volume without a table
        std::string commands;
    } cases[] = {
        {"a floppy, whose media byte is F0", "-F 12", 2880, 0, copy},
        {"FAT16 with a small total in 32 bits", "-F 16 -s 4 -M 0xF9", 20'000, 0,
         copy + " && " + overwrite(19, "\\0\\0") + " && " + overwrite(32, "\\040\\116")},
        {"FAT16 with a loader in more reserved sectors", "-F 16 -s 4 -R 8", 20'000, 0,
         copy + " && " + overwrite(5 * 512, "a loader")},
        {"a partition at 2048", "-F 16 -s 4 -h 2048 --offset=2048", 30'000, 2048,
         "printf 'label: dos\\n2048,,6\\n' | sfdisk -q -w never -W never $DISK && mcopy -i $DISK@@1M "
         "kept.txt ::"},
        {"FAT32 with a loader after its boot sector", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(2 * 512, "a loader") + " && " + overwrite(12 * 512, "more of it")},
        {"FAT32 with its backup at sector 3", "-F 32 -s 1 -b 3", 70'000, 0, copy},
        // The fields that name the information sector and the backup may name the same sector, one in the
        // tables, or none; a sector that two would claim is left to what lies there. (The counts are made
        // unknown first, so that the checker's list of how the backup differs stays the same.)
        {"FAT32 whose backup field names the information sector", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(50, "\\001\\000") + " && " +
             overwrite(512 + 488, "\\377\\377\\377\\377\\377\\377\\377\\377")},
        {"FAT32 whose backup lies in its table", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(50, "\\050\\000")},
        {"FAT32 whose backup's information sector is its table's first", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(50, "\\037\\000") +
             " && dd if=$DISK of=$DISK count=1 seek=31 conv=notrunc status=none"},
        {"FAT32 without a backup", "-F 32 -s 1", 70'000, 0, copy + " && " + overwrite(50, "\\0\\0")},
        {"FAT32 whose information sector field is 0", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(48, "\\0\\0") + " && " + overwrite(6 * 512 + 48, "\\0\\0")},
        {"FAT32 without an information sector", "-F 32 -s 1", 70'000, 0,
         copy + " && " + overwrite(48, "\\377\\377") + " && " + overwrite(6 * 512 + 48, "\\377\\377")},
    };
    for (const auto& [what, options, sectors, start, commands] : cases) {
        SCOPED_TRACE(what);
        Rig rig(sectors);
        make_their_volume(rig.disk, options, {{"kept.txt", "kept"}}, commands);
        const std::string probe = "blkid -p -O " + std::to_string(start * 512) + " $DISK";
        const auto blkid = [&] { return run(rig.disk, probe); };
        const std::string before = reserved_sectors_but_counts(rig.disk, start);
        const std::string seen = seen_by_them(rig.disk, start) + blkid();
        const std::string checked = start == 0 ? fsck(rig.disk) : "";

        const uint32_t device = id_of(start == 0 ? 0 : 1);
        const auto expect_them_kept = [&, start = start] {
            EXPECT_EQ(first_difference(before, reserved_sectors_but_counts(rig.disk, start)), "none");
            // The checker takes no partition.
            if (start == 0) expect_fsck_to_find_nothing_new(rig.disk, checked);
        };
        ASSERT_TRUE(mount(device) && put("another.txt", "for a moment"));
        expect_them_kept();
        ASSERT_TRUE(fs_delete_file("another.txt"));
        expect_them_kept();
        EXPECT_EQ(seen_by_them(rig.disk, start) + blkid(), seen);
        ASSERT_TRUE(storage_defragment_device(device));
        expect_them_kept();
        EXPECT_TRUE(rig.remount(start == 0 ? 0 : 1));  // which checks that the tables repeat the media byte
    }
}

// The copies of the mounted volume's allocation table as they lie on the disk.
std::vector<uint8_t*> table_copies(const Disk& disk) {
    const FatGeometry& fat = gFilesystem.fat;
    std::vector<uint8_t*> copies;
    for (uint32_t copy = 0; copy < fat.fat_count; ++copy)
        copies.push_back(disk.at(fat.reserved_sectors + copy * fat.sectors_per_fat));
    return copies;
}

// The first entry of a table repeats the media byte; in the second, other systems clear a bit while the
// volume is in use, so that one left so says that it was not cleanly unmounted, and another when they saw
// disk errors. A rewrite never looks at them, and keeps both entries as they were, in every copy.
TEST(Interop, OurRewriteKeepsTheFirstTwoEntriesOfTheirTables) {
    const struct {
        const char* what;
        TheirFormat format;
        std::string entries;  // the bytes that the two take up
    } cases[] = {
        {"FAT12 with an entry that no formatter writes", kTheirFat12, "\xF0\xFF\x7F"},
        {"FAT16 not cleanly unmounted", kTheirFat16, "\xF8\xFF\xFF\x7F"},
        {"FAT16 with errors seen", kTheirFat16, "\xF8\xFF\xFF\x3F"},
        {"FAT32 not cleanly unmounted", kTheirFat32, std::string("\xF8\xFF\xFF\x0F\xFF\xFF\xFF\x07", 8)},
        {"FAT32 with errors seen", kTheirFat32, std::string("\xF8\xFF\xFF\x0F\xFF\xFF\xFF\x03", 8)},
        {"FAT32 with the bits that it reserves in every entry", kTheirFat32,
         "\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xF7"},
    };
    for (const auto& [what, format, entries] : cases) {
        SCOPED_TRACE(what);
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, {{"kept.txt", "kept"}}, "mcopy -i $DISK kept.txt ::");
        ASSERT_TRUE(mount(1));
        for (uint8_t* table : table_copies(rig.disk)) std::memcpy(table, entries.data(), entries.size());
        const std::string checked = fsck(rig.disk);

        const auto expect_them_kept = [&, &entries = entries] {
            for (const uint8_t* table : table_copies(rig.disk))
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(table), entries.size()), entries);
            expect_fsck_to_find_nothing_new(rig.disk, checked);
        };
        ASSERT_TRUE(mount(1) && put("another.txt", "for a moment"));
        expect_them_kept();
        ASSERT_TRUE(fs_delete_file("another.txt"));
        expect_them_kept();
        ASSERT_TRUE(storage_defragment_device(1));
        expect_them_kept();
        EXPECT_TRUE(holds({{"kept.txt", "kept"}}, copied_out(rig.disk)));
    }
}

// The clusters that the mounted volume's tables mark bad, copy by copy.
std::vector<std::vector<uint32_t>> clusters_marked_bad(const Disk& disk) {
    std::vector<std::vector<uint32_t>> marked;
    for (const uint8_t* table : table_copies(disk)) {
        marked.emplace_back();
        for (uint32_t cluster = 2; gFilesystem.has_cluster(cluster); ++cluster) {
            if (fat_entry_is_bad(gFilesystem.kind, fat_entry_get(table, gFilesystem.kind, cluster)))
                marked.back().push_back(cluster);
        }
    }
    return marked;
}

// What their listing counts as free.
uint64_t free_bytes_seen_by_them(const Disk& disk) {
    const std::string listing = run(disk, "mdir -i $DISK ::");
    const size_t end = listing.find(" bytes free");
    const size_t start = listing.rfind('\n', end) + 1;
    std::string digits;
    for (const char c : listing.substr(start, end - start)) {
        if (std::isdigit(c)) digits += c;
    }
    return std::stoull(digits);
}

uint64_t free_bytes_seen_by_us() {
    uint64_t free_bytes = 0, total_bytes = 0;
    EXPECT_TRUE(storage_query_mounted_device_space_by_id(gCurrentDeviceId, &free_bytes, &total_bytes));
    return free_bytes;
}

// Moves the root of a FAT32 volume from cluster 2, which is then marked bad, to a free cluster.
void move_their_root(Disk& disk, uint32_t to) {
    const uint32_t from = disk.get(0, 44);
    const TableCopies tables(gFilesystem);
    std::memcpy(disk.at(static_cast<uint32_t>(gFilesystem.cluster_sector(to))),
                disk.at(static_cast<uint32_t>(gFilesystem.cluster_sector(from))),
                gFilesystem.cluster_bytes());
    tables.set_link(disk, to, 0x0FFFFFFF);
    tables.set_link(disk, from, 0x0FFFFFF7);
    for (const uint32_t boot_sector : {0u, uint32_t{disk.get<uint16_t>(0, 50)}})
        disk.set(boot_sector, 44, to);
}

// Their formatter marks bad the clusters that hold these blocks of 1024 bytes from the volume's start.
void make_their_volume_with_bad_blocks(const Disk& disk, const std::string& format, std::string blocks,
                                       const Files& files, const std::string& commands) {
    const Folder list;
    std::replace(blocks.begin(), blocks.end(), ' ', '\n');
    list.fill({{"bad", blocks + "\n"}});
    make_their_volume(disk, format + " -l " + (list.path / "bad").string(), files, commands);
}

// A cluster whose sectors failed is marked bad in the table, and no system lays a file on it again or counts
// it as free. A rewrite keeps the marks, lays every folder and file around those clusters and writes nothing
// there.
TEST(Interop, OurRewriteLaysNothingOnTheirBadClusters) {
    const struct {
        const char* what;
        const char* options;
        uint32_t sectors;
        const char* blocks;  // of 1024 bytes from the volume's start, which their formatter marks bad
        bool root_elsewhere;
    } cases[] = {
        {"clusters 107 to 110, which their big file steps over", "-F 16 -s 2", 20'000, "162 163 164 165",
         false},
        {"the first cluster, where a folder would go", "-F 16 -s 2", 20'000, "57", false},
        {"a floppy", "-F 12", 2880, "20 60", false},
        {"FAT32", "-F 32 -s 1", 70'000, "600 601", false},
        {"FAT32 with cluster 2 bad and the root elsewhere", "-F 32 -s 1", 70'000, "600", true},
    };
    Files files = {{"Big.bin", noise(300'000, 1)}, {"Folder/a.txt", noise(5000, 2)}};
    for (int i = 0; i < 30; ++i) files["Folder/file " + std::to_string(i)] = noise(100 * i, i);
    for (const auto& [what, options, sectors, blocks, root_elsewhere] : cases) {
        SCOPED_TRACE(what);
        Rig rig(sectors);
        make_their_volume_with_bad_blocks(rig.disk, options, blocks, {}, "true");
        ASSERT_TRUE(mount(1));
        if (root_elsewhere) move_their_root(rig.disk, 1000);
        const Folder folder;
        folder.fill(files);
        run(rig.disk, "cd " + folder.path.string() + " && mcopy -s -i $DISK * ::");
        ASSERT_TRUE(mount(1));
        const auto marked = clusters_marked_bad(rig.disk);
        ASSERT_FALSE(marked[0].empty());
        // What lies in a bad cluster stays there.
        for (const uint32_t cluster : marked[0])
            std::memset(rig.disk.at(static_cast<uint32_t>(gFilesystem.cluster_sector(cluster))), 'B',
                        gFilesystem.cluster_bytes());
        const std::string unreadable(gFilesystem.cluster_bytes(), 'B');
        const std::string checked = fsck(rig.disk);

        ASSERT_TRUE(mount(1));
        const auto expect_nothing_on_them = [&](const Files& now) {
            EXPECT_EQ(clusters_marked_bad(rig.disk), marked);
            for (const uint32_t cluster : marked[0]) {
                const auto* bytes = reinterpret_cast<const char*>(
                    rig.disk.at(static_cast<uint32_t>(gFilesystem.cluster_sector(cluster))));
                EXPECT_TRUE(std::string(bytes, unreadable.size()) == unreadable) << "written to " << cluster;
            }
            EXPECT_TRUE(holds(now, copied_out(rig.disk)));
            expect_fsck_to_find_nothing_new(rig.disk, checked);
            EXPECT_EQ(free_bytes_seen_by_us(), free_bytes_seen_by_them(rig.disk));
        };
        Files written = files;
        ASSERT_TRUE(put("Folder/new.bin", written["Folder/new.bin"] = noise(40'000, 3)));
        expect_nothing_on_them(written);
        ASSERT_TRUE(fs_delete_file("Folder/new.bin"));
        expect_nothing_on_them(files);
        ASSERT_TRUE(storage_defragment_device(1));
        expect_nothing_on_them(files);
    }
}

// All that a rewrite keeps of their volume at once: 8.3 names that a fresh count would give others, unset
// dates and the case of a plain name, on a volume whose marked clusters push every folder and file on. Each
// folder's "." and ".." and the record that names it must name the cluster that it lies in now, and a write
// that the drive fails halfway leaves all this for the next one.
TEST(Interop, TheirNamesAndTimesStayOnClustersLaidAroundTheirMarks) {
    const struct {
        const char* what;
        const char* options;
        uint32_t sectors;
        std::vector<uint32_t> bad;  // clusters that hold the blocks to be marked
    } cases[] = {
        {"FAT16, with the first cluster and one between the folders bad", "-F 16 -s 2", 20'000, {2, 4, 12}},
        {"FAT32, with clusters after the root bad", "-F 32 -s 1", 70'000, {4, 7, 20}},
    };
    const std::string folder = "Long folder/Inner folder", inner = folder + "/";
    const std::string one = "Long File Name One.txt", two = "Long File Name Two.txt",
                      three = "Long File Name Three.txt", report = "A longer report.txt";
    const Files files = {{one, "one"},
                         {two, "two"},
                         {three, "three"},
                         {"Big.bin", noise(20'000, 1)},
                         {"Long folder/readme.txt", "plain"},
                         {inner + one, "inner one"},
                         {inner + two, "inner two"},
                         {inner + three, "inner three"},
                         {inner + report, "report"}};
    // In this order, so that they are numbered as the names say; the root's first then goes.
    const std::string commands = "mcopy -i $DISK '" + one + "' '" + two + "' '" + three +
                                 "' Big.bin :: && mmd -i $DISK '::Long folder' '::" + folder +
                                 "' && mcopy -i $DISK 'Long folder/readme.txt' '::Long folder' && cd '" +
                                 folder + "' && mcopy -i $DISK '" + one + "' '" + two + "' '" + three +
                                 "' '" + report + "' '::" + folder + "' && mdel -i $DISK '::" + one + "'";
    const Files theirs = [&] {
        Files left = files;
        left.erase(one);
        return left;
    }();
    const std::pair<std::string, std::string> known_as[] = {
        {"LONGFI~2.TXT", two},
        {"LONGFI~3.TXT", three},
        {"LONGFO~1/README.TXT", "Long folder/readme.txt"},
        {"LONGFO~1/INNERF~1/LONGFI~1.TXT", inner + one},
        {"LONGFO~1/INNERF~1/LONGFI~2.TXT", inner + two},
        {"LONGFO~1/INNERF~1/LONGFI~3.TXT", inner + three},
        {"LONGFO~1/INNERF~1/ALONGE~1.TXT", inner + report},
    };
    const std::vector<std::string> names = {"LONGFI~1TXT", "LONGFI~2TXT", "LONGFI~3TXT", "ALONGE~1TXT",
                                            "BIG     BIN", "README  TXT", "LONGFO~1   ", "INNERF~1   ",
                                            ".          ", "..         "};
    const std::string added = inner + "A new long name.txt";
    for (const auto& [what, options, sectors, bad] : cases) {
        SCOPED_TRACE(what);
        Rig rig(sectors);
        run(rig.disk, std::string("mkfs.fat ") + options + " $DISK");
        ASSERT_TRUE(mount(1));
        std::string blocks;
        for (const uint32_t cluster : bad)
            blocks += std::to_string(gFilesystem.cluster_sector(cluster) / 2) + " ";
        make_their_volume_with_bad_blocks(rig.disk, options, blocks, files, commands);
        leave_dates_unset(rig.disk, names);

        ASSERT_TRUE(mount(1));
        const auto marked = clusters_marked_bad(rig.disk);
        for (const uint32_t cluster : bad) ASSERT_THAT(marked[0], testing::Contains(cluster));
        const std::string seen = seen_by_them(rig.disk);
        const Records records = records_on(rig.disk, names);
        for (const std::string& name : names) ASSERT_TRUE(records.contains(name)) << name;
        const std::string checked = fsck(rig.disk);
        const std::string sound = rig.disk.snapshot();

        // All but the lines of their listings that name `changed` and the record that has the name `record`,
        // and each 8.3 name finds the file that it found before.
        const auto expect_kept_but = [&](const std::string& changed, const std::string& record,
                                         const Files& now) {
            EXPECT_EQ(clusters_marked_bad(rig.disk), marked);
            EXPECT_EQ(seen_but(seen_by_them(rig.disk), changed), seen_but(seen, changed));
            Records kept = records_on(rig.disk, names), before = records;
            kept.erase(record);
            before.erase(record);
            EXPECT_EQ(kept, before);
            std::string command = "true", contents;
            for (const auto& [short_path, path] : known_as) {
                command += " && mtype -i $DISK '::/" + short_path + "'";
                contents += now.at(path);
            }
            EXPECT_EQ(run(rig.disk, command), contents);
            expect_fsck_to_find_nothing_new(rig.disk, checked);
        };
        expect_kept_but("", "", theirs);
        Files ours = theirs;
        ours[added] = "added";
        for (size_t n = 0;; ++n) {
            SCOPED_TRACE(testing::Message() << "the drive fails request " << n);
            rig.disk.restore(sound);
            rig.restart();
            ASSERT_TRUE(mount(1));
            rig.traffic = {};
            rig.fail_after(n);
            const bool written = put(added, "added");
            rig.mend_drive();
            if (!rig.has_failed) {
                ASSERT_TRUE(written);
                break;
            }
            EXPECT_FALSE(written);
            if (rig.traffic.writes == 0) continue;  // a read failed, before anything was written
            ASSERT_TRUE(put(added, "added"));
            expect_kept_but("A new long name", "", ours);
            if (testing::Test::HasFailure()) return;
        }
        expect_kept_but("A new long name", "", ours);
        ASSERT_TRUE(fs_delete_file(added.c_str()));
        expect_kept_but("", "", theirs);
        ASSERT_TRUE(storage_defragment_device(1));
        expect_kept_but("", "", theirs);

        // We find every folder where its records say.
        ASSERT_TRUE(rig.remount());
        EXPECT_FALSE(storage_device_is_read_only(device_at()));
        EXPECT_TRUE(holds(theirs));

        // The file that we overwrite changes its size, its clusters and its time of change, and keeps the
        // rest.
        ours = theirs;
        ASSERT_TRUE(put(inner + report, ours[inner + report] = "written"));
        expect_kept_but("A longer report", "ALONGE~1TXT", ours);
        const auto made = ek::load_le<FatRecord>(records.find("ALONGE~1TXT")->second.data());
        const auto written =
            ek::load_le<FatRecord>(records_on(rig.disk, names).find("ALONGE~1TXT")->second.data());
        EXPECT_EQ(written.size, 7u);
        EXPECT_EQ(std::make_tuple(written.modified_time, written.modified_date),
                  std::make_tuple(0, kFatFirstDay));
        EXPECT_EQ(std::make_tuple(written.attributes, written.name_case, written.created_time,
                                  written.created_date, written.accessed_date),
                  std::make_tuple(made.attributes, made.name_case, made.created_time, made.created_date,
                                  made.accessed_date));
    }
}

TEST(Interop, TheySeeOurNamesAsWeWroteThem) {
    Rig rig(4300);
    ASSERT_TRUE(storage_wipe_device(1, Kind::Fat16));
    for (const char* name : {"quiet.txt", "LOUD.TXT", "Mixed.Txt", "Folder/inner.txt"})
        ASSERT_TRUE(put(name, name));
    const std::string seen = seen_by_them(rig.disk);
    for (const char* name :
         {"::/quiet.txt", "::/LOUD.TXT", "::/Mixed.Txt", "::/Folder", "::/Folder/inner.txt"}) {
        EXPECT_THAT(seen, HasSubstr(std::string(name) + "\n"));
    }
    EXPECT_THAT(seen, testing::Not(HasSubstr("1980-00-00")));

    // Each new volume has a serial of its own, which stays through its rewrites.
    const auto serial = [&] { return run(rig.disk, "blkid -p -s UUID -o value $DISK"); };
    const std::string first = serial();
    ASSERT_TRUE(put("another", "x"));
    EXPECT_EQ(serial(), first);
    ASSERT_TRUE(storage_wipe_device(1, Kind::Fat16));
    EXPECT_NE(serial(), first);
}

TEST(Interop, AFolderThatHoldsFilesIsNotDeleted) {
    Rig rig(2880);
    make_their_volume(rig.disk, "-F 12", {{"full/kept.txt", "still here"}},
                      "mcopy -s -i $DISK full :: && mmd -i $DISK ::full/empty");
    ASSERT_TRUE(mount(1));
    const std::string disk = rig.disk.snapshot();
    const Files files = all_files();

    EXPECT_FALSE(fs_delete_file("full"));
    EXPECT_TRUE(fs_is_occupied_folder("full"));
    EXPECT_NE(fs_find_file("full"), kNoFile);
    EXPECT_TRUE(rig.disk.snapshot() == disk);
    ASSERT_TRUE(rig.remount());
    EXPECT_TRUE(holds(files));

    // Emptied from the inside out, it goes.
    ASSERT_TRUE(fs_delete_file("full/kept.txt"));
    EXPECT_FALSE(fs_delete_file("full"));
    ASSERT_TRUE(fs_delete_file("full/empty") && fs_delete_file("full"));
    EXPECT_THAT(run(rig.disk, "mdir -i $DISK ::"), testing::Not(HasSubstr("full")));
}

TEST(Interop, TheyReadOurFatVolumes) {
    // At these sizes the table and the cluster count chase each other.
    for (const auto [kind, sectors] :
         {VolumeCase{Kind::Fat12, 357}, {Kind::Fat16, 4160}, {Kind::Fat32, 131'072}}) {
        SCOPED_TRACE(storage_fs_name(kind));
        Rig rig(sectors);
        ASSERT_TRUE(storage_wipe_device(1, kind));
        expect_fsck_to_find_nothing_new(rig.disk);
        const Files files = sample_files();
        for (const auto& [path, content] : files) ASSERT_TRUE(put(path, content));
        expect_fsck_to_find_nothing_new(rig.disk);
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
    }
}

// Names of up to 255 characters are legal, and one longer than a path can be hides no other file.
TEST(Interop, ANameTooLongForAPathLeavesOutOnlyItsFile) {
    const Files kept = {{"Kept.txt", noise(700, 1)}, {"Folder/Also kept", noise(3000, 2)}};
    const std::pair<const char*, uint32_t> formats[] = {{"-F 16", 20'000}, {"-F 32 -s 1", 70'000}};
    for (const auto& [options, sectors] : formats) {
        for (const size_t length : {241, 255}) {
            for (const char* folder : {"", "Folder/"}) {
                SCOPED_TRACE(testing::Message()
                             << options << ", " << length << " characters in '" << folder << "'");
                Rig rig(sectors);
                const std::string name = std::string(length - 4, 'n') + ".txt";
                Files files = kept;
                files[name] = "left out";
                make_their_volume(rig.disk, options, files,
                                  "mcopy -s -i $DISK Kept.txt Folder :: && mcopy -i $DISK " + name +
                                      " '::" + folder + name + "'");
                const std::string listing = run(rig.disk, "mdir -/ -b -i $DISK ::");
                ASSERT_THAT(listing, HasSubstr(name));

                rig.traffic = {};
                ASSERT_TRUE(mount(1));
                EXPECT_TRUE(holds(kept));
                EXPECT_TRUE(storage_device_is_read_only(device_at()));
                EXPECT_FALSE(put("new", "") || fs_delete_file("Kept.txt"));
                EXPECT_EQ(rig.traffic.writes, 0u);
            }
        }
    }
}

// What a volume that the mount did not wholly understand must be: mounted, every file that still reads
// soundly readable, nothing written, and the mount line naming the damage.
void expect_held_read_only(Rig& rig, const Files& readable, const std::string& damage) {
    rig.traffic = {};
    rig.log.clear();
    ASSERT_TRUE(mount(1));
    for (const auto& [path, content] : readable) EXPECT_EQ(get(path), content) << path;
    EXPECT_TRUE(storage_device_is_read_only(device_at()));
    EXPECT_FALSE(put("new", "would make the misreading permanent") || storage_defragment_device(1));
    for (const FileEntry& entry : gFilesystem.files) EXPECT_FALSE(fs_delete_file(entry.path)) << entry.path;
    EXPECT_EQ(rig.traffic.writes, 0u);
    EXPECT_EQ(rig.log,
              "volume 1 is damaged: mounted read-only" + (damage.empty() ? "" : "; " + damage) + "\n");
}

// Where a folder begins, it names itself and its parent; when it does not, it was read from clusters that
// are not its own, and so, most likely, was every file.
TEST(Interop, AFolderWithoutItsOwnRecordsHoldsTheVolumeReadOnly) {
    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "ten bytes\n";
    const Files files = {{"Top.txt", noise(3000, 1)}, {"Folder/Inner.txt", lines}};
    const struct {
        const char* format;
        uint32_t sectors;
        size_t offset;
        uint32_t value, size;
        const char* found;
    } damages[] = {
        // The root's record count: the data area moves, so no folder begins with its own records and no file
        // can be read; or the root's last sector is part-filled, which no formatter writes.
        {"-F 16", 20'000, 17, 256, 2, "folder records out of place; unreadable: Top.txt"},
        {"-F 16", 20'000, 17, 513, 2, nullptr},
        {"-F 32 -s 1", 70'000, 44, 3, 4, "folder records out of place"},  // the root's cluster: the folder's,
        {"-F 32 -s 1", 70'000, 44, 4, 4, "malformed names; stray records"},  // or a file's
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(testing::Message() << damage.format << ", " << damage.value << " at " << damage.offset);
        Rig rig(damage.sectors);
        make_their_volume(rig.disk, damage.format, files, "mcopy -s -i $DISK Folder Top.txt ::");
        if (damage.size == 2) rig.disk.set<uint16_t>(0, damage.offset, static_cast<uint16_t>(damage.value));
        if (damage.size == 4) rig.disk.set(0, damage.offset, damage.value);
        if (damage.found) {
            expect_held_read_only(rig, {}, damage.found);
        } else {
            rig.traffic = {};
            EXPECT_FALSE(rig.remount() || get("Top.txt") || put("new", "lost"));
            EXPECT_EQ(rig.traffic.writes, 0u);
        }
    }
}

// The root's record count a sector short: the data area moves by one cluster, so each of two folders side
// by side is read from the next one's clusters, where "." and ".." begin as a folder's do. That "." names
// the other folder, which shows the misreading, and no file is read from the wrong sectors.
TEST(Interop, FoldersSideBySideReadOneClusterOffShowTheMisreading) {
    const Files files = {
        {"A/one.txt", noise(600, 1)}, {"B/two.txt", noise(700, 2)}, {"Top.txt", noise(900, 3)}};
    Rig rig(20'000);
    make_their_volume(
        rig.disk, "-F 16 -s 1", files,
        "mmd -i $DISK ::A ::B && mcopy -i $DISK A/one.txt ::A && mcopy -i $DISK B/two.txt ::B && "
        "mcopy -i $DISK Top.txt ::");
    ASSERT_EQ(rig.disk.get<uint16_t>(0, 17), 512);
    rig.disk.set<uint16_t>(0, 17, 512 - 16);
    expect_held_read_only(rig, {}, "folder records out of place; unreadable: Top.txt");
}

// Read from the first cluster of a file whose bytes begin with 0, as a movie's do, the root names nothing,
// and the next write would free the clusters of every file. A cluster marked bad is no file's.
TEST(Interop, ARootThatNamesNothingWhileClustersAreInUseHoldsTheVolumeReadOnly) {
    std::string movie = noise(5000, 1);
    movie.replace(0, 8,
                  std::string("\0\0\0\x18"
                              "ftyp",
                              8));
    Rig rig(70'000);
    make_their_volume(rig.disk, "-F 32 -s 1", {{"Movie.mp4", movie}, {"Top.txt", "top"}},
                      "mcopy -i $DISK Movie.mp4 Top.txt ::");
    ASSERT_TRUE(mount(1));
    const uint32_t movie_cluster = gFilesystem.files[fs_find_file("Movie.mp4")].first_cluster;
    const std::string sound = rig.disk.snapshot();
    rig.disk.set(0, 44, movie_cluster);
    rig.traffic = {};
    rig.log.clear();
    ASSERT_TRUE(mount(1));
    EXPECT_TRUE(storage_device_is_read_only(device_at()));
    EXPECT_FALSE(put("new", "would lose every file"));
    EXPECT_EQ(rig.traffic.writes, 0u);
    EXPECT_EQ(rig.log, "volume 1 is damaged: mounted read-only; stray records\n");

    rig.disk.restore(sound);
    ASSERT_TRUE(mount(1) && fs_delete_file("Movie.mp4") && fs_delete_file("Top.txt"));
    const TableCopies tables(gFilesystem);
    tables.set_link(rig.disk, 1000, 0x0FFFFFF7);
    rig.log.clear();
    ASSERT_TRUE(mount(1));
    EXPECT_TRUE(put("new", "written") && rig.log.empty());
}

// Read with clusters twice their size or more, every cluster past the first lies elsewhere, and a folder in
// the first one still finds its own records there. Nothing is read from the wrong sectors, and nothing
// written: the chains that all run on past their files refuse the volume, and where a folder read from
// elsewhere hides the files that would show it, the folders give the misreading away and the volume is held
// read-only with nothing readable. (A table larger than the clusters need is no sign: some formatters are
// told its size.)
TEST(Interop, AClusterSizeReadTooLargeIsNeverReadOrWritten) {
    const Files files = {{"Folder/Inner.txt", noise(20'000, 1)}, {"Top.txt", noise(3000, 2)}};
    const struct {
        const char* format;
        uint32_t sectors;
        uint8_t read_as;
    } cases[] = {
        {"-F 12", 2880, 2},
        {"-F 12 -s 4 -a", 8000, 8},
        {"-F 12 -s 4 -a", 8000, 16},
        {"-F 16", 20'000, 8},
        {"-F 16 -s 2", 10'000, 4},
        {"-F 16 -s 8", 300'000, 16},
        {"-F 16 -s 16 -f 1 -a", 200'000, 32},
        {"-F 32 -s 1", 70'000, 2},
        {"-F 32 -s 8 -f 1", 600'000, 16},
    };
    for (const auto& [format, sectors, read_as] : cases) {
        SCOPED_TRACE(testing::Message() << format << ", clusters of " << int{read_as});
        Rig rig(sectors);
        make_their_volume(rig.disk, format, files, "mcopy -s -i $DISK Folder Top.txt ::");
        ASSERT_TRUE(mount(1) && holds(files));
        *rig.disk.at(0, 13) = read_as;
        rig.traffic = {};
        EXPECT_TRUE(!rig.remount() || storage_device_is_read_only(device_at()));
        EXPECT_FALSE(get("Top.txt") || get("Folder/Inner.txt") || put("new", "lost"));
        EXPECT_EQ(rig.traffic.writes, 0u);
    }
}

// A truncation cut short between the record and the table leaves a chain that runs on past its file. Where
// the table has no room for more clusters than the count, the cluster size is read as it is, and the volume
// of small files that holds such a chain mounts as usual.
TEST(Interop, AChainThatATruncationLeftLongIsNoMisreading) {
    const Files files = {{"Short.txt", noise(400, 1)}, {"Other.txt", noise(300, 2)}};
    for (const TheirFormat& format : kTheirFormats) {
        SCOPED_TRACE(format.options);
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, files, "mcopy -i $DISK Short.txt Other.txt ::");
        ASSERT_TRUE(mount(1));
        const uint32_t last = gFilesystem.files[fs_find_file("Short.txt")].first_cluster;
        const TableCopies tables(gFilesystem);
        tables.set_link(rig.disk, last, last + 50);
        tables.set_link(rig.disk, last + 50, end_of_chain(gFilesystem.kind));
        rig.log.clear();
        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds(files));
        EXPECT_TRUE(put("new", "written") && rig.log.empty());
    }
}

// FAT32's root cluster named inside the root's own chain: read from there, the root has lost its first
// records, and the next write would lose their files. Nothing but the chain's own first cluster links
// there, and that cluster is in no chain that the volume names.
TEST(Interop, ARootNamedInsideItsOwnChainHoldsTheVolumeReadOnly) {
    Rig rig(70'000);
    Files files;
    std::string names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "FILE" + std::to_string(i) + ".TXT";
        files[name] = noise(100, i);
        names += " " + name;
    }
    make_their_volume(rig.disk, "-F 32 -s 1", files, "mcopy -i $DISK" + names + " ::");
    ASSERT_TRUE(mount(1) && load_fat_cache(gFilesystem));
    const uint32_t second = cluster_link(gFilesystem, gFilesystem.fat.root_cluster);
    ASSERT_TRUE(gFilesystem.has_cluster(second));
    rig.disk.set(0, 44, second);

    rig.log.clear();
    rig.traffic = {};
    ASSERT_TRUE(rig.remount());
    EXPECT_TRUE(storage_device_is_read_only(device_at()));
    EXPECT_EQ(rig.log, "volume 1 is damaged: mounted read-only\n");
    for (const auto& [path, content] : all_files()) {
        std::string name = path;
        for (char& c : name) c = static_cast<char>(toupper(c));
        EXPECT_EQ(content, files.at(name)) << path;
    }
    EXPECT_FALSE(put("new", "would lose the first records' files"));
    EXPECT_EQ(rig.traffic.writes, 0u);
}

// A record named "." or ".." stands where a file's did, in the root or past a folder's own two.
TEST(Interop, ADotRecordWhereAFileStandsHoldsTheVolumeReadOnly) {
    for (const char* folder : {"", "Folder/"}) {
        for (const char* name : {".          ", "..         "}) {
            SCOPED_TRACE(testing::Message() << "'" << name << "' in '" << folder << "'");
            Rig rig(2880);
            const std::string into = std::string(" ::") + folder;
            make_their_volume(rig.disk, "-F 12", {{"GONE.TXT", "overwritten"}, {"KEPT.TXT", "still read"}},
                              (*folder ? "mmd -i $DISK ::Folder && " : "") +
                                  std::string("mcopy -i $DISK GONE.TXT") + into +
                                  " && mcopy -i $DISK KEPT.TXT" + into);
            const uint32_t sector = *folder ? folder_sector("Folder") : folder_sector();
            const size_t first = *folder ? 2 : 0;
            rig.disk.set_text(sector, first * 32, name);
            expect_held_read_only(rig, {{std::string(folder) + "kept.txt", "still read"}},
                                  "folder records out of place");
        }
    }
}

// A folder record that names cluster 0, the root's number, or no cluster of the volume: read as empty, the
// folder would lose what it holds to the next rewrite, though its own clusters still begin with its records.
TEST(Interop, AFolderRecordThatNamesNoClusterOfItsOwnHoldsTheVolumeReadOnly) {
    const Files files = {{"a.txt", "first"},
                         {"b.txt", "second"},
                         {"c.txt", "third"},
                         {"d/inner.txt", "inner"},
                         {"d/e/deep.txt", noise(3000, 1)}};
    constexpr TheirFormat kOneSectorClusters = {"-F 16 -s 1", 20'000};
    constexpr uint32_t kPastTheEnd = UINT32_MAX;
    const struct {
        TheirFormat format;
        const char* folder;  // that holds the record
        const char* record;
        uint32_t cluster;
    } cases[] = {
        {kOneSectorClusters, nullptr, "D          ", 0},
        {kTheirFat12, nullptr, "D          ", 0},
        {kTheirFat32, nullptr, "D          ", 0},
        {kOneSectorClusters, "d", "E          ", 0},
        {kOneSectorClusters, nullptr, "D          ", 1},
        {kOneSectorClusters, "d", "E          ", kPastTheEnd},
        {kOneSectorClusters, "d/e", "..         ", 0},  // names the root in place of "d"
    };
    for (const auto& [format, folder, record, cluster] : cases) {
        SCOPED_TRACE(testing::Message() << format.options << ", " << (folder ? folder : "root") << ": '"
                                        << record << "' names " << cluster);
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, files, "mcopy -s -i $DISK a.txt b.txt c.txt d ::");
        const uint32_t sector = folder_sector(folder);
        const uint32_t named = cluster == kPastTheEnd ? kFirstCluster + gFilesystem.cluster_count : cluster;
        const auto* records = reinterpret_cast<const char*>(rig.disk.at(sector));
        const size_t offset = std::string_view(records, kSectorBytes).find(record);
        ASSERT_EQ(offset % 32, 0u);
        rig.disk.set<uint16_t>(sector, offset + 20, static_cast<uint16_t>(named >> 16));
        rig.disk.set<uint16_t>(sector, offset + 26, static_cast<uint16_t>(named));
        expect_held_read_only(rig, {{"a.txt", "first"}, {"b.txt", "second"}, {"c.txt", "third"}},
                              "folder records out of place");
    }
}

// A record that ends the folder early, its first byte read as 0, leaves out the files after it, whose
// clusters the next rewrite would free. Their records hold the volume read-only.
TEST(Interop, AFolderEndedEarlyHoldsTheVolumeReadOnly) {
    Files files;
    std::string names;
    for (const char* name : {"ONE.TXT", "TWO.TXT", "THREE.TXT", "FOUR.TXT"}) {
        files[name] = noise(700, static_cast<uint32_t>(files.size()));
        names += std::string(" ") + name;
    }
    for (const TheirFormat& format : kTheirFormats) {
        SCOPED_TRACE(format.options);
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, files, "mcopy -i $DISK" + names + " ::");
        const uint32_t root = folder_sector();
        const auto* records = reinterpret_cast<const char*>(rig.disk.at(root));
        *rig.disk.at(root, std::string_view(records, kSectorBytes).find("TWO     TXT")) = 0;
        expect_held_read_only(rig, {{"one.txt", files["ONE.TXT"]}}, "stray records");
    }
}

// The record of a file that the damage hid: `restore` puts the bytes back that `damage` changed.
struct RecordField {
    uint32_t sector;
    size_t offset;
    uint8_t value;
};

// Changes one byte of the record of `name` in the folder that `folder` names (the root when it is null).
RecordField change_record(Disk& disk, const char* folder, const char* name, size_t field, uint8_t value) {
    const uint32_t sector = folder_sector(folder);
    const auto* records = reinterpret_cast<const char*>(disk.at(sector));
    const size_t offset = std::string_view(records, kSectorBytes).find(name);
    EXPECT_EQ(offset % 32, 0u) << name;
    const RecordField old = {sector, offset + field, *disk.at(sector, offset + field)};
    *disk.at(sector, offset + field) = value;
    return old;
}

// Their folders as mtools wrote them: d and d/e made first, then the files, so that the root's records are
// D, A, B, C, Z and those of d are ".", "..", E, ONE, TWO.
const Files kTheirTree = {{"a.txt", noise(700, 1)},        {"b.txt", noise(1500, 2)},    {"c.txt", "third"},
                          {"z.txt", noise(3000, 3)},       {"d/one.txt", noise(900, 4)}, {"d/two.txt", "two"},
                          {"d/e/deep.txt", noise(5000, 5)}};
constexpr char kTheirTreeCommands[] =
    "mmd -i $DISK ::d ::d/e && mcopy -i $DISK a.txt b.txt c.txt z.txt :: && "
    "mcopy -i $DISK d/one.txt d/two.txt ::d && mcopy -i $DISK d/e/deep.txt ::d/e";

// The mount accounts for every record that names clusters: as a file or folder, or as damage. A record that
// it passes over, or takes as a file of no clusters although it names one, would leave its clusters outside
// every chain, where the next write would free them. Such a record holds the volume read-only, the files that
// read soundly stay readable, nothing is written, and with the byte put back their tools find every file as
// it was written.
TEST(Interop, ARecordThatTheMountDoesNotTakeAsAFileHoldsTheVolumeReadOnly) {
    constexpr TheirFormat kOneSectorClusters = {"-F 16 -s 1", 20'000};
    const struct {
        const char* what;
        TheirFormat format;
        const char* folder;
        const char* record;
        size_t field;
        uint8_t value;
        const char* still_read;
    } cases[] = {
        {"an end mark hides z.txt", kOneSectorClusters, nullptr, "C       TXT", 0, 0x00, "a.txt"},
        {"an end mark hides z.txt", kTheirFat12, nullptr, "C       TXT", 0, 0x00, "a.txt"},
        {"an end mark hides z.txt", kTheirFat32, nullptr, "C       TXT", 0, 0x00, "a.txt"},
        {"an end mark hides c.txt and z.txt", kOneSectorClusters, nullptr, "B       TXT", 0, 0x00, "a.txt"},
        {"an end mark hides d/two.txt", kOneSectorClusters, "d", "ONE     TXT", 0, 0x00, "a.txt"},
        {"a folder without its directory bit", kOneSectorClusters, "d", "E          ", 11, 0x20, "d/two.txt"},
        {"a folder without its directory bit", kTheirFat12, "d", "E          ", 11, 0x20, "d/two.txt"},
        {"a folder without its directory bit", kOneSectorClusters, nullptr, "D          ", 11, 0x20, "z.txt"},
        {"a file with the label bit", kOneSectorClusters, "d", "ONE     TXT", 11, 0x28, "d/two.txt"},
        {"a file with the label bit", kTheirFat32, "d", "ONE     TXT", 11, 0x28, "d/two.txt"},
        {"a file with the label bit", kOneSectorClusters, nullptr, "A       TXT", 11, 0x28, "b.txt"},
        {"a file read as a piece of a long name", kOneSectorClusters, nullptr, "A       TXT", 11, 0x0F,
         "b.txt"},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(testing::Message() << damage.format.options << ", " << damage.what << " in "
                                        << (damage.folder ? damage.folder : "the root"));
        Rig rig(damage.format.sectors);
        make_their_volume(rig.disk, damage.format.options, kTheirTree, kTheirTreeCommands);
        const RecordField old =
            change_record(rig.disk, damage.folder, damage.record, damage.field, damage.value);
        expect_held_read_only(rig, {{damage.still_read, kTheirTree.at(damage.still_read)}}, "stray records");

        *rig.disk.at(old.sector, old.offset) = old.value;
        EXPECT_TRUE(holds(kTheirTree, copied_out(rig.disk)));
        expect_fsck_to_find_nothing_new(rig.disk);
    }
}

// A folder whose record names another's clusters, or a free one, or whose "." names the next cluster or is
// no "." at all, does not show that the data area lies elsewhere: d's own clusters still begin with its
// records where the boot sector puts them, or its ".." still names its parent. The volume is held read-only,
// and the files whose records and chains read soundly read as written.
TEST(Interop, OneMisplacedFolderLeavesTheOtherFilesReadable) {
    const Files files = {{"a.txt", noise(2000, 1)}, {"d/one.txt", "one"}, {"z.txt", noise(700, 2)}};
    enum class Damage {
        RecordNamesItsFile,
        RecordNamesAFreeCluster,
        DotNamesTheNextCluster,
        DotLosesItsDirectoryBit,
        DotIsDeleted,
    };
    const struct {
        TheirFormat format;
        Damage damage;
    } cases[] = {
        {{"-F 16 -s 1", 20'000}, Damage::RecordNamesItsFile},
        {{"-F 16 -s 1", 20'000}, Damage::RecordNamesAFreeCluster},
        {{"-F 16 -s 1", 20'000}, Damage::DotNamesTheNextCluster},
        {kTheirFat12, Damage::RecordNamesItsFile},
        {kTheirFat32, Damage::RecordNamesAFreeCluster},
        {kTheirFat32, Damage::DotNamesTheNextCluster},
        {{"-F 16 -s 1", 20'000}, Damage::DotLosesItsDirectoryBit},
        {kTheirFat32, Damage::DotIsDeleted},
    };
    for (const auto& [format, damage] : cases) {
        SCOPED_TRACE(testing::Message() << format.options << ", damage " << static_cast<int>(damage));
        Rig rig(format.sectors);
        make_their_volume(rig.disk, format.options, files,
                          "mcopy -i $DISK a.txt :: && mmd -i $DISK ::d && mcopy -i $DISK d/one.txt ::d && "
                          "mcopy -i $DISK z.txt ::");
        const uint32_t root = folder_sector();
        const uint32_t folder = gFilesystem.files[fs_find_file("d")].first_cluster;
        const uint32_t named = damage == Damage::RecordNamesItsFile
                                   ? gFilesystem.files[fs_find_file("d/one.txt")].first_cluster
                                   : gFilesystem.files[fs_find_file("z.txt")].first_cluster + 20;
        const std::string sound = rig.disk.snapshot();
        // The record to change, d's own or its ".", and where its cluster's two halves lie in it.
        uint32_t sector = gFilesystem.cluster_sector(folder);
        size_t offset = 0;
        if (damage == Damage::RecordNamesItsFile || damage == Damage::RecordNamesAFreeCluster) {
            sector = root;
            offset = std::string_view(reinterpret_cast<const char*>(rig.disk.at(root)), kSectorBytes)
                         .find("D          ");
        }
        if (damage == Damage::DotLosesItsDirectoryBit) {
            *rig.disk.at(sector, offsetof(FatRecord, attributes)) = kFatArchive;
        } else if (damage == Damage::DotIsDeleted) {
            *rig.disk.at(sector) = kFatDeleted;
        } else {
            const uint32_t cluster = damage == Damage::DotNamesTheNextCluster ? folder + 1 : named;
            rig.disk.set<uint16_t>(sector, offset + 20, static_cast<uint16_t>(cluster >> 16));
            rig.disk.set<uint16_t>(sector, offset + 26, static_cast<uint16_t>(cluster));
        }
        expect_held_read_only(rig, {{"a.txt", files.at("a.txt")}, {"z.txt", files.at("z.txt")}},
                              "folder records out of place");

        rig.disk.restore(sound);
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
    }
}

// A file's record that gains the directory bit is read as a folder whose clusters do not begin with its own
// records. No folder's record holds a size, so this one is a file's and shows nothing of where the data area
// lies: with no other folder on the volume, the other files still read as written.
TEST(Interop, AFileRecordWithTheDirectoryBitLeavesTheOtherFilesReadable) {
    const Files files = {{"a.txt", noise(2000, 1)}, {"b.txt", noise(1500, 2)}, {"z.txt", noise(700, 3)}};
    for (const auto& [options, sectors] : kTheirFormats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        make_their_volume(rig.disk, options, files, "mcopy -i $DISK a.txt b.txt z.txt ::");
        const RecordField old = change_record(rig.disk, nullptr, "B       TXT",
                                              offsetof(FatRecord, attributes), kFatArchive | kFatDirectory);
        expect_held_read_only(rig, {{"a.txt", files.at("a.txt")}, {"z.txt", files.at("z.txt")}},
                              "folder records out of place");

        *rig.disk.at(old.sector, old.offset) = old.value;
        EXPECT_TRUE(holds(files, copied_out(rig.disk)));
    }
}

// A name that no rewrite could keep: one that would name a folder that is not there, or a long name that
// their tools do not show, which a rewrite would drop for the short one.
TEST(Interop, AMalformedNameHoldsTheVolumeReadOnly) {
    const std::string long_name = "A name of 26 characters.md";
    const Files files = {{"PLAIN.TXT", "short"}, {long_name, "long"}, {"KEPT.TXT", "kept"}};
    const struct {
        const char* what;
        std::function<void(Disk&, uint32_t)> damage;
    } damages[] = {
        {"a slash in a short name", [](Disk& disk, uint32_t root) { disk.set_text(root, 0, "P/AIN   TXT"); }},
        {"a control character", [](Disk& disk, uint32_t root) { disk.set_text(root, 0, "PL\x01IN   TXT"); }},
        {"a slash in a long name",
         [](Disk& disk, uint32_t root) { disk.set<uint16_t>(root, 32 + 32 + 1, '/'); }},
        {"pieces out of order",
         [](Disk& disk, uint32_t root) {
             const std::string last(reinterpret_cast<const char*>(disk.at(root, 32)), 32);
             std::memmove(disk.at(root, 32), disk.at(root, 64), 32);
             disk.set_text(root, 64, last);
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        Rig rig(2880);
        make_their_volume(
            rig.disk, "-F 12", files,
            "mcopy -i $DISK PLAIN.TXT ::; mcopy -i $DISK '" + long_name + "' ::; mcopy -i $DISK KEPT.TXT ::");
        damage.damage(rig.disk, folder_sector());
        expect_held_read_only(rig, {{"kept.txt", "kept"}}, "malformed names");
    }
}

// With mirroring off, only the active copy of the table is kept up to date. The rewrite writes every copy
// alike, so their tools read the files as before.
TEST(Interop, WeReadTheActiveTableOfFat32) {
    Rig rig(70'000);
    const Files files = {{"one.txt", noise(20'000, 1)}};
    make_their_volume(rig.disk, "-F 32 -s 1", files, "mcopy -i $DISK one.txt ::");
    ASSERT_TRUE(mount(1));
    const uint32_t first = gFilesystem.files[fs_find_file("one.txt")].first_cluster;
    const uint32_t reserved = rig.disk.get<uint16_t>(0, 14);
    rig.disk.set<uint16_t>(0, 40, 0x81);  // mirroring off, the second copy active
    fat_entry_set(rig.disk.at(reserved), Kind::Fat32, first + 2, 0x0FFFFFFF);  // the first copy is stale
    ASSERT_TRUE(holds(files, copied_out(rig.disk)));

    ASSERT_TRUE(mount(1));
    EXPECT_TRUE(holds(files));
    ASSERT_TRUE(put("two.txt", "after one"));
    Files after = files;
    after["two.txt"] = "after one";
    EXPECT_TRUE(holds(after, copied_out(rig.disk)));
    expect_fsck_to_find_nothing_new(rig.disk);
}

// Every volume that their tools and ours make in good order mounts writable and without a word.
TEST(Interop, HealthyVolumesStayWritable) {
    // The last three pad their tables to a whole number of clusters, far past what the clusters need.
    const std::pair<const char*, uint32_t> formats[] = {
        {"-F 12", 2880},         {"-F 12 -s 1 -r 16", 2880},     {"-F 12 -s 4 -a", 8000},
        {"-F 16", 20'000},       {"-F 16 -s 1 -r 1024", 40'000}, {"-F 16 -s 16 -f 1 -a", 200'000},
        {"-F 32", 70'000},       {"-F 32 -s 1 -a", 70'000},      {"-F 32 -s 8 -f 1", 600'000},
        {"-F 12 -s 64", 20'000}, {"-F 16 -s 8", 300'000},        {"-F 12", 40'000},
    };
    const Files files = sample_files();
    const std::string fill = "mcopy -s -i $DISK D* E* A* ::";
    const std::string empty =
        "mdeltree -i $DISK ::Documents && mdel -i $DISK ::Empty '::A name of 26 characters.md'";
    for (const auto& [options, sectors] : formats) {
        for (const std::string& commands : {std::string("true"), fill, fill + " && " + empty}) {
            SCOPED_TRACE(testing::Message() << options << ": " << commands);
            Rig rig(sectors);
            make_their_volume(rig.disk, options, files, commands);
            rig.log.clear();
            ASSERT_TRUE(mount(1));
            EXPECT_FALSE(storage_device_is_read_only(device_at()));
            EXPECT_TRUE(put("ours.txt", "written") && get("ours.txt") == "written");
            EXPECT_EQ(rig.log, "");
        }
    }
    const std::pair<const char*, uint32_t> their_other_formats[] = {
        {"-f 1440", 2880},
        {"-T 20000 -h 4 -s 32", 20'000},
        {"-F -T 70000", 70'000},
        {"-T 79872 -h 4 -s 32 -c 16 -L 40", 79'872},  // tables larger than the clusters need
        {"-T 79872 -h 4 -s 32 -c 16 -L 64", 79'872},
    };
    for (const auto& [options, sectors] : their_other_formats) {
        SCOPED_TRACE(options);
        Rig rig(sectors);
        const Folder folder;
        folder.fill(files);
        run(rig.disk,
            std::string("mformat -i $DISK ") + options + " :: && cd " + folder.path.string() + " && " + fill);
        ASSERT_TRUE(mount(1));
        EXPECT_TRUE(holds(files));
        EXPECT_TRUE(put("ours.txt", "written") && rig.log.empty());
    }
    // At 357, 4160 and 131,072 sectors our tables and cluster counts chase each other, and each table is left
    // a sector larger than its clusters need.
    const VolumeCase ours[] = {{Kind::Fat12, 20'000},  {Kind::Fat12, 357},    {Kind::Fat16, 20'000},
                               {Kind::Fat16, 4160},    {Kind::Fat32, 70'000}, {Kind::Fat32, 131'072},
                               {Kind::Ekfs32, 20'000}, {Kind::Ekfs64, 20'000}};
    for (const auto& [kind, sectors] : ours) {
        SCOPED_TRACE(testing::Message() << storage_fs_name(kind) << ", " << sectors);
        Rig rig(sectors);
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, files) && rig.remount());
        EXPECT_TRUE(holds(files));
        for (const char* path : {"Empty", "Documents/Quarterly report 3"}) EXPECT_TRUE(fs_delete_file(path));
        EXPECT_TRUE(put("Documents/Folder/new", "written") && rig.remount() && put("again", "x"));
        EXPECT_EQ(rig.log, "");
    }
}

void expect_table(const Disk& disk, Table table, const std::string& partitions) {
    EXPECT_THAT(run(disk, "sfdisk -V $DISK"), HasSubstr("No errors detected"));
    if (table == Table::Gpt) EXPECT_THAT(run(disk, "sgdisk -v $DISK"), HasSubstr("No problems found"));
    EXPECT_EQ(run(disk, "sfdisk -q -l -o Start,Sectors $DISK | tail -n +2 | xargs"), partitions + "\n");
}

TEST(Interop, TheyAcceptOurTables) {
    Rig rig(20'000);
    for (const Table table : {Table::Gpt, Table::Mbr}) {
        ASSERT_TRUE(make_table(table, {{2048, 1000}, {8000, 500}}));
        expect_table(rig.disk, table, "2048 1000 8000 500");
        ASSERT_TRUE(storage_move_partition_by_id(2, 2548));
        expect_table(rig.disk, table, "2548 1000 8000 500");
        ASSERT_TRUE(storage_resize_partition(3, 700));
        expect_table(rig.disk, table, "2548 1000 8000 700");
        ASSERT_TRUE(storage_defragment_device(1));
        expect_table(rig.disk, table, table == Table::Gpt ? "34 1000 1034 700" : "1 1000 1001 700");
    }
    EXPECT_THAT(run(rig.disk, "sgdisk -p $DISK"), HasSubstr("Found invalid GPT and valid MBR"));
}

TEST(Interop, WeListAndChangeTheirTables) {
    Rig rig(20'000);
    run(rig.disk, "sgdisk -S 56 -n 3:2048:+1000 -c '3:Données de travail' -n 7:6144:+500 $DISK");
    EXPECT_STREQ(device_at(3).name, "Donn?es de t");
    EXPECT_STREQ(device_at(7).name, "Partition 7");
    ASSERT_TRUE(storage_move_partition_by_id(id_of(3), 4096) && storage_create_partition(1, 8192, 100));
    expect_table(rig.disk, Table::Gpt, "8192 100 4096 1000 6144 500");
    EXPECT_THAT(run(rig.disk, "sgdisk -i 3 $DISK"), HasSubstr("Données de travail"));

    run(rig.disk, "printf 'label: dos\\n2048,1000,c,*\\n4096,500,83\\n' | sfdisk $DISK");
    EXPECT_EQ(device_at(2).extent, (DriveExtent{kBootDrive, 4096, 500}));
    ASSERT_TRUE(storage_resize_partition(id_of(1), 2048));
    EXPECT_THAT(run(rig.disk, "sfdisk -d $DISK"), HasSubstr("2048, type=c, bootable"));
}

// The tables that their tools make, with the options that move things about, are sound to us: every partition
// takes a volume and the table takes another partition.
TEST(Interop, TheirHealthyTablesStayWritable) {
    const struct {
        const char* command;
        Table table;
        int32_t extended;  // the partition that is, if any
    } layouts[] = {
        {"sgdisk -n 1:2048:+1000 -n 2:4096:+1000 $DISK", Table::Gpt, 0},
        {"sgdisk -S 56 -n 1:2048:+1000 -n 2:4096:+1000 $DISK", Table::Gpt, 0},
        {"sgdisk -j 2048 -n 1:4096:+1000 -n 2:6144:+1000 $DISK", Table::Gpt, 0},
        {"printf 'label: gpt\\n2048,1000\\n4096,1000\\n' | sfdisk $DISK", Table::Gpt, 0},
        {"printf 'label: dos\\n2048,1000,c\\n4096,1000,83\\n' | sfdisk $DISK", Table::Mbr, 0},
        {"printf 'label: dos\\n2048,1000,c\\n4096,4000,5\\n6144,1000,83\\n' | sfdisk $DISK", Table::Mbr, 2},
    };
    for (const auto& [command, table, extended] : layouts) {
        SCOPED_TRACE(command);
        Rig rig(20'000);
        run(rig.disk, command);
        ASSERT_EQ(device_at().table_kind, table);
        for (int32_t index = 1; index <= 2; ++index) {
            ASSERT_NE(id_of(index), 0u) << index;
            EXPECT_FALSE(device_at(index).damaged) << index;
            EXPECT_EQ(device_at(index).extended, index == extended) << index;
            if (index == extended) continue;
            ASSERT_TRUE(storage_wipe_device(id_of(index), Kind::Ekfs32) && put("f", "in partition"));
        }
        ASSERT_TRUE(storage_create_partition(1, 10'000, 100));
        EXPECT_THAT(run(rig.disk, "sfdisk -V $DISK"), HasSubstr("No errors detected"));
        if (table == Table::Gpt)
            EXPECT_THAT(run(rig.disk, "sgdisk -v $DISK"), HasSubstr("No problems found"));
    }
}

// An extended partition begins with the table of the logical partitions inside it. We read neither, so we
// must not format, resize or move it, or the partitions in it are gone.
TEST(Interop, TheirExtendedPartitionIsLeftAlone) {
    Rig rig(20'000);
    run(rig.disk, "printf 'label: dos\\n2048,4000,c\\n8192,,5\\n10240,4000,6\\n' | sfdisk $DISK");
    const std::string layout = "2048 4000 8192 11808 10240 4000";
    expect_table(rig.disk, Table::Mbr, layout);
    EXPECT_FALSE(device_at(1).extended || device_at(1).damaged);
    ASSERT_TRUE(device_at(2).extended);
    EXPECT_FALSE(device_at(2).damaged) << "nothing on the disk is";

    const uint32_t extended = id_of(2);
    EXPECT_FALSE(storage_choose_mount_kind(extended, Kind::Fat16) || storage_target_device_by_id(extended) ||
                 storage_wipe_device(extended, Kind::Fat16) || storage_resize_partition(extended, 4000) ||
                 storage_move_partition_by_id(extended, 6144));
    expect_table(rig.disk, Table::Mbr, layout);
    ASSERT_TRUE(storage_defragment_device(1));
    expect_table(rig.disk, Table::Mbr, "1 4000 8192 11808 10240 4000");
}

// A GPT that sgdisk made, with a FAT16 volume in its third partition, then damaged. Where the checksums vouch
// for one copy of the entries, that copy places the partitions; where they vouch for neither, every entry is
// damaged. Either way the table itself is not rewritten.
TEST(Interop, NothingIsWrittenThroughAGptEntryThatTheChecksumsDoNotVouchFor) {
    constexpr uint32_t kDisk = 20'000, kBackupHeader = kDisk - 1, kBackupArray = kDisk - 33;
    constexpr DriveExtent kThird = {kBootDrive, 8192, 8192};
    constexpr size_t kThirdStart = 2 * 128 + 32, kEntryCount = 80, kEntrySize = 84;
    const auto move_third = [](Disk& disk, uint32_t array) {
        disk.set<uint64_t>(array, kThirdStart, disk.get<uint64_t>(array, kThirdStart) + 8);
    };
    const struct {
        const char* what;
        std::function<void(Disk&)> damage;
        bool vouched;
    } cases[] = {
        {"primary array", [&](Disk& disk) { move_third(disk, 2); }, true},
        {"both arrays", [&](Disk& disk) { move_third(disk, 2), move_third(disk, kBackupArray); }, false},
        {"primary array and backup header",
         [&](Disk& disk) { move_third(disk, 2), *disk.at(kBackupHeader, 56) ^= 1; }, false},
        {"primary header", [](Disk& disk) { *disk.at(1, 56) ^= 1; }, true},
        {"backup header", [](Disk& disk) { *disk.at(kBackupHeader, 56) ^= 1; }, true},
        {"primary entry count", [](Disk& disk) { disk.set(1, kEntryCount, 120); }, true},
        // The same bytes in half as many entries: the array's checksum still matches, its header's does not.
        {"primary entry count and size",
         [](Disk& disk) { disk.set(1, kEntryCount, 64), disk.set(1, kEntrySize, 256); }, true},
    };
    const Files files = {{"kept.txt", noise(5000, 3)}};
    for (const auto& [what, damage, vouched] : cases) {
        SCOPED_TRACE(what);
        Rig rig(kDisk);
        run(rig.disk, "sgdisk -n 1:2048:+1000 -n 2:4096:+1000 -n 3:8192:+8192 $DISK");
        ASSERT_TRUE(make_volume(kThird, Kind::Fat16, files));
        damage(rig.disk);
        gStorageScanValid = false;
        if (std::string_view(what) == "primary array") {
            EXPECT_THAT(run(rig.disk, "sgdisk -v $DISK", false),
                        HasSubstr("The CRC for the main partition table is invalid"));
        }

        const std::string before = rig.disk.snapshot();
        ASSERT_EQ(id_of(3), 4u);
        EXPECT_FALSE(storage_create_partition(1, 16384, 100) || storage_move_partition_by_id(4, 9000) ||
                     storage_resize_partition(4, 4000) || storage_defragment_device(1));
        for (int32_t index = 1; index <= 3; ++index) EXPECT_EQ(device_at(index).damaged, !vouched) << index;
        if (!vouched) {
            EXPECT_FALSE(storage_choose_mount_kind(4, Kind::Fat16) || storage_target_device_by_id(4) ||
                         storage_wipe_device(4, Kind::Fat16) || storage_wipe_device(2, Kind::Fat12));
            EXPECT_TRUE(rig.disk.snapshot() == before);
            continue;
        }

        ASSERT_EQ(device_at(3).extent, kThird);
        ASSERT_TRUE(mount(4));
        EXPECT_TRUE(holds(files));
        ASSERT_TRUE(put("new.txt", "new") && storage_wipe_device(4, Kind::Fat16));
        const std::string after = rig.disk.snapshot();
        const size_t start = kThird.start_lba * 512, end = kThird.end() * 512;
        EXPECT_TRUE(after.substr(0, start) == before.substr(0, start) &&
                    after.substr(end) == before.substr(end))
            << "written outside the partition";
    }
}

}  // namespace
}  // namespace storage_test
