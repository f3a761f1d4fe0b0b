// Files on every kind of volume: what is written stays, and what does not fit is refused.
#include <algorithm>
#include <random>

#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

// Applies random operations to one mounted partition and to a map of the expected contents, which
// must agree. A failed ASSERT returns only from step or finish, so the caller has to check for
// fatal failures after each step, or the run goes on with a model that no longer fits the disk.
class RandomRun {
public:
    static constexpr uint32_t kSlack = 300;

    // A move starts the partition at 34 to 333, so at the furthest it ends 35 sectors before the
    // end of the disk. That leaves the 33 sectors of the backup GPT free, as the first 34 are for
    // the protective MBR and the primary GPT.
    explicit RandomRun(VolumeCase volume) : rig_(volume.sectors + kSlack + 68) {
        // A constructor cannot use ASSERT, so a failed setup is reported here and the run still
        // starts.
        EXPECT_TRUE(make_table(Table::Gpt, {{34, volume.sectors}}));
        EXPECT_TRUE(make_volume(device_at(1).extent, volume.kind) && mount(id_of(1)));
        moves_left_ = volume.kind == Kind::Fat32 ? 2 : 100;  // each copies 33 MiB
    }

    void step() {
        // Of 100 draws, 60 write, 20 delete, 12 remount, 4 defragment the volume and 4 move the
        // partition. In 400 steps that makes about 16 moves, so only the FAT32 limit of 2 is
        // likely to bind; past it the step does nothing.
        const uint32_t choice = below(100);
        if (choice < 60) {
            write();
        } else if (choice < 80) {
            const std::string path = pick_path();
            // The delete must succeed exactly when the model held the path, for erase returns 1 or
            // 0.
            ASSERT_EQ(fs_delete_file(path.c_str()), model_.erase(path) == 1);
        } else if (choice < 92) {
            ASSERT_TRUE(rig_.remount(1));
            if (below(2)) ASSERT_TRUE(holds(model_));  // or else the next write finds nothing loaded
        } else if (choice < 96) {
            ASSERT_TRUE(storage_defragment_device(id_of(1)));
        } else if (moves_left_-- > 0) {
            ASSERT_TRUE(storage_move_partition_by_id(id_of(1), 34 + below(kSlack)) && mount(id_of(1)));
            // Half of the moves defragment the whole disk as well, and the files must read
            // correctly afterwards without another mount.
            if (below(2)) ASSERT_TRUE(storage_defragment_device(id_of(0)));
            ASSERT_TRUE(holds(model_));
        }
    }

    void finish() {
        ASSERT_TRUE(rig_.remount(1));
        ASSERT_TRUE(holds(model_));
    }

private:
    uint32_t below(uint32_t limit) { return random_() % limit; }

    std::string pick_path() {
        // Four stems and ten numbers give 40 paths, few enough that writes often replace a file
        // and deletes often find one.
        const char* const stems[] = {"f", "Docs/A rather long name ", "docs/deep/er/x.", "F"};
        return stems[below(4)] + std::to_string(below(10));
    }

    void write() {
        // The fixed sizes lie at and just past the edges of sectors and of 4096-byte blocks; 0
        // makes an empty file.
        const size_t sizes[] = {0, 1, 512, 4096, 4097, below(3000), below(15000)};
        const std::string path = pick_path();
        model_[path] = noise(sizes[below(7)], random_());
        // No write may fail for lack of room, so every volume must be able to hold 40 files of up
        // to 14,999 bytes, about 600 KB.
        ASSERT_TRUE(put(path, model_[path]));
    }

    Rig rig_;
    std::mt19937 random_{2026};
    Files model_;
    int moves_left_;
};

TEST(Files, ARandomRunAgreesWithAModel) {
    for (const VolumeCase volume : kEveryKind) {
        SCOPED_TRACE(storage_fs_name(volume.kind));
        RandomRun run(volume);
        for (int step = 0; step < 400; ++step) ASSERT_NO_FATAL_FAILURE(run.step()) << "step " << step;
        run.finish();
    }
}

TEST(Files, AFullVolumeRefusesTheWriteAndKeepsItsFiles) {
    for (const auto [kind, sectors] : kEveryKind) {
        SCOPED_TRACE(storage_fs_name(kind));
        Rig rig(sectors);
        Files files = {{"one", noise(9000, 1)}, {"two", noise(100, 2)}};
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, files) && mount(1));

        // As many bytes as the whole volume has, so it cannot fit beside the volume's own
        // structures. For 400 sectors that is 204,800 bytes, and the half written later is
        // 102,400.
        const std::string too_much(size_t{sectors} * 512, 'x');
        // Counting starts afresh, so that the writes of the setup do not hide one made by a
        // refused put.
        rig.traffic = {};
        EXPECT_FALSE(put("one", too_much));
        EXPECT_FALSE(put("new", too_much));
        EXPECT_EQ(rig.traffic.writes, 0u);

        // The refused writes have kept none of the room they asked for.
        ASSERT_TRUE(put("half", files["half"] = too_much.substr(too_much.size() / 2)));
        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds(files));
    }
}

TEST(Files, TheLongestNamesSurviveAMount) {
    for (const auto [kind, sectors] : kEveryKind) {
        SCOPED_TRACE(storage_fs_name(kind));
        Rig rig(sectors);
        // The three names have 239, 240 and 240 characters. The longer two differ only in their
        // last one and begin with the first, so a name cut short by one character would collide
        // with another.
        const std::string stem(239, 'n');
        const Files files = {{stem, "short"}, {stem + "a", "a"}, {stem + "b", "b"}};
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, files) && rig.remount());
        EXPECT_TRUE(holds(files));
        EXPECT_TRUE(storage_defragment_device(1) && rig.remount());
        EXPECT_TRUE(holds(files));
    }
}

// However it is spelled, a path longer than a name can be reaches no other file.
TEST(Files, APathTooLongNamesNoFile) {
    // Cut to 240 characters after its slash, the longer path would be exactly the name of the
    // existing file.
    const std::string name(240, 'q'), longer = "/" + std::string(300, 'q');
    for (const auto [kind, sectors] : kEveryKind) {
        SCOPED_TRACE(storage_fs_name(kind));
        Rig rig(sectors);
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, {{name, "first"}}) && mount(1));

        EXPECT_FALSE(put(longer, "second"));
        EXPECT_FALSE(fs_delete_file(longer.c_str()));
        EXPECT_EQ(fs_find_file(longer.c_str()), kNoFile);
        EXPECT_EQ(get(longer), std::nullopt);
        EXPECT_EQ(get("/" + name), "first");
        // The overlong part is cancelled by "..", which leaves the valid name x.
        EXPECT_TRUE(put(longer + "/../x", "x"));
        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds({{name, "first"}, {"x", "x"}}));
    }
}

TEST(Files, LimitsFailCleanly) {
    const struct {
        Kind kind;
        uint32_t sectors;
        bool remounted;
        size_t most_files;
    } cases[] = {
        {Kind::Ekfs32, 400, true, 256},  {Kind::Fat12, 400, true, 223},  // one root record stays spare
        {Kind::Fat16, 4300, false, 256},                                 // until it is mounted again
        {Kind::Fat16, 4300, true, 511},  {Kind::Ekfs64, 26, true, 48},   // three clusters, all directory
    };
    for (const auto& [kind, sectors, remounted, most_files] : cases) {
        Rig rig(sectors);
        // One FAT16 case fills the volume straight after the wipe, without a mount in between,
        // because its limit differs then.
        ASSERT_TRUE(remounted ? make_volume({kBootDrive, 0, sectors}, kind) && mount(1)
                              : storage_wipe_device(1, kind));
        // The loop's bound of 600 lies above every expected limit, so a limit that is missing
        // fails the comparison instead of running on. Empty files need no clusters on FAT, so
        // there the records run out first.
        size_t count = 0;
        while (count < 600 && put("f" + std::to_string(count), "")) ++count;
        EXPECT_EQ(count, most_files) << storage_fs_name(kind);
        ASSERT_TRUE(rig.remount());
        EXPECT_EQ(gFilesystem.files.size(), most_files);
    }
}

// A FAT folder is in the table from the write that makes it, as a mount reads it back: listed, refused while
// it holds anything, kept when it empties, deleted like a file. EKFS has no folders: a slash is part of a
// name, and the names before it name nothing.
class FolderRun {
public:
    enum class Op { Put, Delete, PutOnAFaultyDrive };
    struct Step {
        Op op;
        const char* path;
        bool on_fat, on_ekfs;  // what it returns
    };
    // The steps build on each other and their order matters: a/e must be a file before a/e/f is
    // tried, and the test below looks up the second step by its index.
    static constexpr Step kSteps[] = {
        {Op::Put, "Lists/Shopping list.txt", true, true},
        {Op::Delete, "Lists", false, false},
        {Op::Put, "a/b/c/d.txt", true, true},
        {Op::Put, "a/e", true, true},
        {Op::Delete, "a/b", false, false},
        {Op::Put, "a/b", false, true},    // a folder on FAT
        {Op::Put, "a/e/f", false, true},  // under a file
        {Op::Put, "big/x", false, false},
        {Op::PutOnAFaultyDrive, "torn/x", false, false},
        {Op::Delete, "Lists/Shopping list.txt", true, true},
        {Op::Delete, "Lists", true, false},
        {Op::Delete, "a/b/c/d.txt", true, true},
        {Op::Delete, "a/b", false, true},
        {Op::Delete, "a/b/c", true, false},
        {Op::Put, "a/b/g", true, true},
    };

    // What the table holds after each step, a folder's path ending in '/', and what the steps returned.
    struct Seen {
        std::vector<std::string> listing;
        bool returned, occupied;
        // Comparing all fields lets the test compare two whole runs at once.
        bool operator==(const Seen&) const = default;
    };

    FolderRun(VolumeCase volume, bool remounting) : rig_(volume.sectors), remounting_(remounting) {
        EXPECT_TRUE(make_volume({kBootDrive, 0, volume.sectors}, volume.kind) && mount(1));
        too_much_.assign(size_t{volume.sectors} * 512, 'x');
    }

    std::vector<Seen> run() {
        std::vector<Seen> seen;
        for (const Step& step : kSteps) {
            Seen now = {.returned = take(step)};
            // With remounting, the listing comes from what the disk holds; without it, from the
            // table as the write or delete left it.
            if (remounting_) EXPECT_TRUE(rig_.remount());
            for (const FileEntry& entry : gFilesystem.files)
                now.listing.push_back(std::string(entry.path) + (entry.is_directory() ? "/" : ""));
            // Sorted, so that the two runs are compared by what they list and not by its order.
            std::ranges::sort(now.listing);
            now.occupied = fs_is_occupied_folder(step.path);
            seen.push_back(now);
        }
        return seen;
    }

private:
    bool take(const Step& step) {
        switch (step.op) {
            case Op::Put: return put(step.path, step.path == std::string("big/x") ? too_much_ : "text");
            case Op::Delete: return fs_delete_file(step.path);
            case Op::PutOnAFaultyDrive: {
                // The drive fails from the first request on. It is mended before returning, since
                // later steps use the same rig.
                rig_.fail_after(0);
                const bool written = put(step.path, "text");
                rig_.mend_drive();
                return written;
            }
        }
        return false;
    }

    Rig rig_;
    bool remounting_;
    std::string too_much_;
};

TEST(Files, AFolderIsListedFromTheWriteThatMakesIt) {
    for (const VolumeCase volume : kEveryKind) {
        SCOPED_TRACE(storage_fs_name(volume.kind));
        const std::vector<FolderRun::Seen> written = FolderRun(volume, false).run();
        // Equal runs mean that a mount after any step finds the same entries and gives the same
        // results as the table in memory.
        EXPECT_EQ(written, FolderRun(volume, true).run());

        for (size_t index = 0; index < written.size(); ++index) {
            const FolderRun::Step& step = FolderRun::kSteps[index];
            EXPECT_EQ(written[index].returned, is_fat(volume.kind) ? step.on_fat : step.on_ekfs) << step.path;
            const bool holds_folders = std::ranges::any_of(
                written[index].listing, [](const std::string& path) { return path.ends_with('/'); });
            EXPECT_EQ(holds_folders, is_fat(volume.kind)) << step.path;
        }
        // The folder that still held a file, which the delete builtin names as its reason.
        EXPECT_EQ(written[1].occupied, is_fat(volume.kind));
        // Neither big/ nor torn/ is left, so a refused or failed write must take back the folder
        // it would have made.
        const std::vector<std::string> left = is_fat(volume.kind)
                                                  ? std::vector<std::string>{"a/", "a/b/", "a/b/g", "a/e"}
                                                  : std::vector<std::string>{"a/b/g", "a/e", "a/e/f"};
        EXPECT_EQ(written.back().listing, left);
    }
}

TEST(Files, AFileCanBeWrittenFromItsOwnBytes) {
    Rig rig(400);
    ASSERT_TRUE(storage_wipe_device(1, Kind::Ekfs32) && put("f", "abcdef"));
    const uint8_t* data;
    uint64_t size;
    // The source is the tail of the file being replaced, so its bytes must survive until they are
    // copied: "abcdef" from offset 3 gives "def".
    ASSERT_TRUE(fs_read_file("/f", &data, &size) && fs_write_file("f", data + 3, 3));
    EXPECT_EQ(get("f"), "def");
    // A size of 2^32 cut to 32 bits would be 0 and pass for an empty file. The source has a single
    // byte, so the refusal must come before any copying.
    EXPECT_FALSE(fs_write_file("f", "", uint64_t{1} << 32));
    EXPECT_FALSE(put("/./", "no name"));
}

}  // namespace
}  // namespace storage_test
