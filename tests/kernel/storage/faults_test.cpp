// A drive that fails its nth request, for every n, and a heap that refuses its nth block.
#include <functional>
#include <random>

#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/format.h"
#include "tests/host/checked_heap.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

// Runs `attempt` on the same disk with one fault after the other, until none is met. `prepare` mounts.
void for_each_fault(Rig& rig, bool for_good, const std::function<bool()>& prepare,
                    const std::function<bool()>& attempt, const std::function<void(bool)>& check) {
    const std::string before = rig.disk.snapshot();
    for (size_t n = 0; !testing::Test::HasFailure(); ++n) {
        SCOPED_TRACE(testing::Message() << "request " << n << (for_good ? " and all after it" : ""));
        rig.disk.restore(before);
        rig.restart();
        ASSERT_TRUE(prepare());
        rig.fail_after(n, for_good);
        const bool succeeded = attempt();
        rig.mend_drive();
        check(succeeded);
        if (!rig.has_failed) {
            EXPECT_TRUE(succeeded && n > 0);
            break;
        }
    }
    rig.disk.restore(before);
}

struct Change {
    const char* path;
    std::optional<size_t> new_size;  // none for a delete

    bool attempt() const { return new_size ? put(path, noise(*new_size, 99)) : fs_delete_file(path); }

    Files applied_to(Files files) const {
        files.erase(path);
        if (new_size) files[path] = noise(*new_size, 99);
        return files;
    }

    Files others_in(Files files) const {
        files.erase(path);
        return files;
    }
};

Files some_files(int count) {
    Files files;
    for (int i = 0; i < count; ++i) files["f" + std::to_string(10 + i)] = noise(i == 3 ? 9000 : 40, i);
    return files;
}

// A change that failed, and whose undoing the drive then refused, holds the volume read-only: the disk may
// show the change, and the next mount finds out. Mounts it again, as its user would, after checking that it
// takes no change meanwhile. The files expected of a change reported failed are then those that the disk
// shows, as they were before it or as it made them.
Files expected_after(Rig& rig, const Files& before, const Change& change, bool succeeded) {
    if (succeeded) return change.applied_to(before);
    if (!gFilesystem.is_read_only()) return before;
    EXPECT_FALSE(put("next", "held"));
    EXPECT_TRUE(rig.remount());
    return holds(change.applied_to(before)) ? change.applied_to(before) : before;
}

constexpr Change kChanges[] = {
    {"new", 5000}, {"f13", 17000}, {"f13", 100}, {"f13", 0}, {"f13", std::nullopt}, {"f10", std::nullopt},
};

// With 16 files the directory must grow for one more; with 17 it can shrink. The padding puts new clusters
// into another sector of the table than the old ones.
void make_crowded_ekfs64(Files& files) {
    files["pad"] = std::string(108 * 4096, 'p');
    ASSERT_TRUE(make_volume({kBootDrive, 0, 1250}, Kind::Ekfs64, files));
}

TEST(Faults, Ekfs64KeepsEveryOtherFile) {
    for (const int count : {15, 16}) {
        Rig rig(1250);
        rig.one_sector_a_request = true;
        Files files = some_files(count);
        make_crowded_ekfs64(files);
        for (const Change& change : kChanges) {
            for (const bool for_good : {false, true}) {
                SCOPED_TRACE(testing::Message() << count << " files, " << change.path << " to "
                                                << testing::PrintToString(change.new_size));
                for_each_fault(
                    rig, for_good, [] { return mount(1); }, [&] { return change.attempt(); },
                    [&](bool succeeded) {
                        EXPECT_TRUE(succeeded || rig.has_failed);  // once on the disk, a change stands
                        rig.one_sector_a_request = false;
                        ASSERT_TRUE(rig.remount());
                        EXPECT_FALSE(storage_device_is_read_only(device_at()));
                        EXPECT_TRUE(succeeded
                                        ? holds(change.applied_to(files))
                                        : holds(change.others_in(files), change.others_in(all_files())));
                        rig.one_sector_a_request = true;
                    });
            }
        }
    }
}

// A volume made from `before` has its files in the order of their names, and a new file comes last.
std::vector<std::string> listed_after(const Files& before, const Change& change, bool succeeded) {
    std::vector<std::string> paths;
    for (const auto& [path, content] : before) {
        if (!succeeded || change.new_size || path != change.path) paths.push_back(path);
    }
    if (succeeded && change.new_size && !before.contains(change.path)) paths.push_back(change.path);
    return paths;
}

// Deletes leave gaps in the directory. Those that end it go with the file after them; once they outnumber the
// files, the next change first closes them up. Neither may cost a file, nor change the order of the listing,
// whether the disk is read again after the fault or the next write goes on from what memory holds.
TEST(Faults, Ekfs64KeepsEveryOtherFileAroundGaps) {
    Rig rig(1250);
    rig.one_sector_a_request = true;
    Files files = some_files(36);
    make_crowded_ekfs64(files);  // "pad" takes the last slot, in the third cluster of the directory

    std::vector<std::string> short_of_half;  // leaves 21 files and 16 gaps, the last ones before "pad"
    for (int i = 12; i <= 30; i += 2) short_of_half.push_back("f" + std::to_string(i));
    for (int i = 40; i <= 45; ++i) short_of_half.push_back("f" + std::to_string(i));
    std::vector<std::string> over_half = short_of_half;  // 12 files and 25 gaps
    for (int i = 31; i <= 39; ++i) over_half.push_back("f" + std::to_string(i));

    const Change changes[] = {{"pad", std::nullopt}, {"f10", std::nullopt}, {"new", 5000}, {"f13", 17000}};
    for (const auto& deleted : {short_of_half, over_half}) {
        Files left = files;
        for (const std::string& path : deleted) left.erase(path);
        const auto mount_and_delete = [&] {
            bool done = mount(1);
            for (const std::string& path : deleted) done = done && fs_delete_file(path.c_str());
            return done;
        };
        for (const Change& change : changes) {
            for (const bool for_good : {false, true}) {
                SCOPED_TRACE(testing::Message() << left.size() << " files left, " << change.path << " to "
                                                << testing::PrintToString(change.new_size));
                for_each_fault(
                    rig, for_good, mount_and_delete, [&] { return change.attempt(); },
                    [&](bool succeeded) {
                        EXPECT_TRUE(succeeded || rig.has_failed);
                        EXPECT_EQ(file_listing(), listed_after(left, change, succeeded));
                        const std::string cut = rig.disk.snapshot();

                        Files expected = expected_after(rig, left, change, succeeded);
                        ASSERT_TRUE(put("next", expected["next"] = noise(13000, 7)));
                        const std::vector<std::string> listed = file_listing();
                        ASSERT_TRUE(rig.remount());
                        EXPECT_EQ(file_listing(), listed);
                        EXPECT_TRUE(holds(expected));

                        rig.disk.restore(cut);
                        ASSERT_TRUE(rig.remount());
                        EXPECT_TRUE(succeeded ? holds(change.applied_to(left))
                                              : holds(change.others_in(left), change.others_in(all_files())));
                    });
            }
        }
    }
}

// Each interrupted delete leaves a gap or a doubled slot for the next one to stumble over.
TEST(Faults, Ekfs64SurvivesOneInterruptionAfterAnother) {
    Rig rig(400);
    rig.one_sector_a_request = true;
    Files files = some_files(36);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 400}, Kind::Ekfs64, files) && rig.remount());
    for (size_t round = 0; round < 30; ++round) {
        const std::string path = gFilesystem.files[round % 3].path;
        rig.fail_after(12 - round % 10, true);
        fs_delete_file(path.c_str());
        ASSERT_TRUE(rig.remount()) << "round " << round;
        if (!get(path)) files.erase(path);
        ASSERT_TRUE(holds(files)) << "round " << round;
    }
}

// A write cut short may leave a chain that no slot names. The next change gives it back before it starts, so
// interruptions one after the other never add up to what a directory read from the wrong place leaves.
TEST(Faults, Ekfs64GivesBackWhatEachInterruptionLeft) {
    Rig rig(1000);
    Files files = some_files(5);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 1000}, Kind::Ekfs64, files) && rig.remount());
    for (size_t round = 0; round < 24; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::string path = "new" + std::to_string(round);
        rig.fail_after(round % 8, true);
        static_cast<void>(put(path, noise(5000, round)));
        ASSERT_TRUE(rig.remount());
        EXPECT_FALSE(storage_device_is_read_only(device_at()));
        if (get(path)) files[path] = noise(5000, round);
        EXPECT_TRUE(holds(files));
    }
}

// The drive dies during a change, comes back, and dies again during the next write, which has what the first
// one left to finish: the table's sectors of its undoing, or, when the drive took none of the undoing and the
// volume was held, a fresh mount's leftovers. With more gaps than files in the directory, the change first
// closes them, and the next write may have that to finish too.
TEST(Faults, Ekfs64SurvivesAFaultWhileItRecoversFromAnother) {
    Rig rig(250);
    rig.one_sector_a_request = true;
    const Files files = some_files(17);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 250}, Kind::Ekfs64, files));
    for (const auto& deleted :
         {std::vector<std::string>{}, {"f12", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f21"}}) {
        Files left = files;
        for (const std::string& path : deleted) left.erase(path);
        for (const Change& change : {Change{"f11", 4097}, {"f13", 100}, {"f10", std::nullopt}}) {
            bool succeeded = false;
            for (size_t n = 0; !succeeded && !HasFailure(); ++n) {
                SCOPED_TRACE(testing::Message() << left.size() << " files left, " << change.path
                                                << ", first fault at request " << n);
                const auto fail_the_change = [&] {
                    bool done = mount(1);
                    for (const std::string& path : deleted) done = done && fs_delete_file(path.c_str());
                    rig.fail_after(n, true);
                    succeeded = change.attempt();
                    if (done && gFilesystem.is_read_only())
                        static_cast<void>(expected_after(rig, files, change, false));
                    return done;
                };
                for_each_fault(
                    rig, true, fail_the_change, [] { return put("f26", ""); },
                    [&](bool) {
                        ASSERT_TRUE(rig.remount());
                        for (const auto& [path, content] : change.others_in(left)) {
                            if (path != "f26") EXPECT_TRUE(get(path) == content) << path;
                        }
                    });
            }
        }
    }
}

// A write that fails or is cut off after the switch leaves the old content's clusters in use on the disk:
// the next change writes them free, or a mount frees them in its cache for the next change to write. Here
// "f13" first moves past the table's first sector, leaving a hole in it; the next write then meets a fault
// anywhere, and the one after it, which takes the rest of the hole for itself and the directory, is cut off
// anywhere. What both leave behind is never more than one cut leaves.
TEST(Faults, Ekfs64GivesBackWhatAFaultLeftBeforeTheNextChange) {
    for (const bool cut_off : {false, true}) {
        Rig rig(1250);
        rig.one_sector_a_request = true;
        Files files = some_files(15);
        make_crowded_ekfs64(files);
        bool met_the_fault = true;
        for (size_t n = 0; met_the_fault && !HasFailure(); ++n) {
            SCOPED_TRACE(testing::Message()
                         << "the first write " << (cut_off ? "is cut off" : "fails") << " at request " << n);
            const auto fault_the_write = [&] {
                const bool done = mount(1) && put("f13", noise(9000, 2));
                rig.fail_after(n, cut_off);
                static_cast<void>(put("f13", "short"));
                met_the_fault = rig.has_failed;
                rig.mend_drive();
                return done && (!cut_off || rig.remount());
            };
            for_each_fault(
                rig, true, fault_the_write, [] { return put("next", "new"); },
                [&](bool) {
                    rig.one_sector_a_request = false;
                    ASSERT_TRUE(rig.remount());
                    EXPECT_FALSE(storage_device_is_read_only(device_at()));
                    for (const auto& [path, content] : Change{"f13"}.others_in(files))
                        EXPECT_TRUE(get(path) == content) << path;
                    rig.one_sector_a_request = true;
                });
        }
    }
}

// Closing the gap moves "f12" into an earlier sector, so for a moment it has two slots.
TEST(Faults, Ekfs64SurvivesAFaultWhileItClosesAGap) {
    Rig rig(250);
    rig.one_sector_a_request = true;
    Files files = some_files(17);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 250}, Kind::Ekfs64, files) && mount(1) && fs_flush());
    empty_slot(rig.disk, 2);
    files.erase("f10");
    const Change change = {"f12", 5000};
    for_each_fault(
        rig, true, [] { return mount(1); }, [&] { return change.attempt(); },
        [&](bool) {
            ASSERT_TRUE(rig.remount());
            EXPECT_TRUE(holds(change.others_in(files), change.others_in(all_files())));
        });
}

// The first file of an empty volume, or the delete of the last one, cut short: no file names a cluster, yet
// some are still in use. Nothing was misread, and the volume stays writable.
TEST(Faults, AVolumeThatAnInterruptionLeftWithoutFilesStaysWritable) {
    for (const Kind kind : {Kind::Ekfs64, Kind::Ekfs32}) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(testing::Message() << storage_fs_name(kind) << (deleting ? ", delete" : ", write"));
            Rig rig(400);
            rig.one_sector_a_request = true;
            const Files only = {{"only", noise(9000, 3)}};
            ASSERT_TRUE(make_volume({kBootDrive, 0, 400}, kind, deleting ? only : Files{}));
            for_each_fault(
                rig, true, [] { return mount(1); },
                [&] { return deleting ? fs_delete_file("only") : put("only", only.at("only")); },
                [&](bool) {
                    rig.one_sector_a_request = false;
                    ASSERT_TRUE(rig.remount());
                    EXPECT_TRUE(put("next", "written"));
                    rig.one_sector_a_request = true;
                });
        }
    }
}

// Without a remount in between, so the next write works from whatever the failure left in memory.
TEST(Faults, TheNextWriteMakesTheVolumeWhole) {
    for (const Kind kind : {Kind::Ekfs64, Kind::Ekfs32, Kind::Fat12}) {
        Rig rig(300);
        rig.one_sector_a_request = true;
        const Files files = some_files(kind == Kind::Ekfs64 ? 17 : 4);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 300}, kind, files));
        for (const Change& change : kChanges) {
            SCOPED_TRACE(testing::Message() << storage_fs_name(kind) << ", " << change.path << " to "
                                            << testing::PrintToString(change.new_size));
            for_each_fault(
                rig, true, [] { return mount(1); }, [&] { return change.attempt(); },
                [&](bool succeeded) {
                    Files expected = expected_after(rig, files, change, succeeded);
                    ASSERT_TRUE(put("next", expected["next"] = noise(13000, 7)) && rig.remount());
                    EXPECT_TRUE(holds(expected));
                });
        }
    }
}

// A damaged file can be replaced or deleted. When that rewrite stumbles halfway, the file's clusters may have
// been run over, so it cannot be put back as it was; that must not keep the other files from being put back.
TEST(Faults, ARewriteThatStumblesOverADamagedFileLeavesTheOtherFiles) {
    for (const Kind kind : {Kind::Ekfs32, Kind::Fat12}) {
        Rig rig(300);
        rig.one_sector_a_request = true;
        const Files files = some_files(5);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 300}, kind, files) && mount(1) &&
                    load_fat_cache(gFilesystem));
        const uint32_t first = gFilesystem.files[gFilesystem.files.find("f13")].first_cluster;
        TableCopies(gFilesystem).set_link(rig.disk, first, first);
        for (const Change& change : {Change{"f13", 100}, Change{"f13", std::nullopt}}) {
            SCOPED_TRACE(testing::Message()
                         << storage_fs_name(kind) << ", f13 to " << testing::PrintToString(change.new_size));
            for_each_fault(
                rig, false, [] { return mount(1); }, [&] { return change.attempt(); },
                [&](bool succeeded) {
                    ASSERT_TRUE(rig.remount());
                    Files actual = all_files();
                    if (!succeeded) actual.erase("f13");
                    EXPECT_TRUE(
                        holds(succeeded ? change.applied_to(files) : change.others_in(files), actual));
                });
        }
    }
}

// A FAT rewrite steps over clusters marked bad in separate writes. Cut short at any of them, it is tried
// again from memory with the table read back from the disk, and the marks stay where they were.
TEST(Faults, ARewriteThatStumblesOnceLeavesTheOldFiles) {
    constexpr uint32_t kBad = 0xFF7;
    const struct {
        Kind kind;
        std::vector<uint32_t> marked_bad;
    } volumes[] = {{Kind::Ekfs32, {}}, {Kind::Fat12, {}}, {Kind::Fat12, {30, 31, 40}}};
    for (const auto& [kind, marked_bad] : volumes) {
        SCOPED_TRACE(testing::Message()
                     << storage_fs_name(kind) << ", " << marked_bad.size() << " marked bad");
        Rig rig(300);
        rig.one_sector_a_request = true;
        Files files = some_files(5);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 300}, kind, files));
        if (!marked_bad.empty()) {
            ASSERT_TRUE(mount(1));
            for (const uint32_t cluster : marked_bad)
                TableCopies(gFilesystem).set_link(rig.disk, cluster, kBad);
            ASSERT_TRUE(mount(1) && put("big", files["big"] = noise(20'000, 5)));
        }
        const Change change = {"f10", std::nullopt};
        for_each_fault(
            rig, false, [] { return mount(1); }, [&] { return change.attempt(); },
            [&, &marked_bad = marked_bad](bool succeeded) {
                ASSERT_TRUE(rig.remount());
                EXPECT_TRUE(holds(succeeded ? change.applied_to(files) : files));
                for (const uint32_t table : {1, 2}) {
                    for (const uint32_t cluster : marked_bad)
                        EXPECT_EQ(fat_entry_get(rig.disk.at(table), Kind::Fat12, cluster), kBad) << cluster;
                }
            });
    }
}

// Defragmenting moves every file of this volume, whose first one has been deleted by hand.
TEST(Faults, ADefragmentationThatStumblesOnceLosesNothing) {
    for (const Kind kind : {Kind::Ekfs32, Kind::Ekfs64}) {
        Rig rig(300);
        rig.one_sector_a_request = true;
        Files files = some_files(3);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 300}, kind, files) && mount(1) && fs_flush());
        empty_slot(rig.disk, 2);
        files.erase("f10");
        for_each_fault(
            rig, false, [] { return storage_scan_devices(); }, [] { return storage_defragment_device(1); },
            [&](bool) {
                ASSERT_TRUE(rig.remount());
                EXPECT_TRUE(holds(files));
            });
    }
}

// What a mount of the disk would find now, read beside the mounted volume, which it leaves as it is.
std::optional<Files> files_on_disk(const DriveExtent& extent, Kind kind = Kind::Ekfs64) {
    FilesystemState volume;
    if (!volume_open(volume, extent, kind, 0)) return std::nullopt;
    Files files;
    for (FileEntry& entry : volume.files) {
        if (entry.is_directory()) continue;
        const bool read = fs_ensure_file_data_loaded(volume, entry);
        files[entry.path] = !read ? "<unreadable>" : std::string(entry.data.begin(), entry.data.end());
    }
    return files;
}

// The new content goes to clusters of its own, and one sector switches the file over to them. So whichever
// request fails, the file is old or new, and while the drive works, the same in memory as on the disk. A
// drive that dies after it took the switch but before it said so may leave either; the cases make the file's
// chain shorter, keep its length, and make it longer.
TEST(Faults, AnEkfs64OverwriteLeavesTheOldContentOrTheNew) {
    const struct {
        size_t old_size, new_size;
    } cases[] = {{4096, 1}, {5000, 4096}, {4096, 9000}, {20000, 3000}};
    for (const auto [old_size, new_size] : cases) {
        for (const bool one_sector_a_request : {false, true}) {
            for (const bool for_good : {false, true}) {
                SCOPED_TRACE(testing::Message() << old_size << " bytes to " << new_size
                                                << (one_sector_a_request ? ", one sector a request" : ""));
                Rig rig(400);
                rig.one_sector_a_request = one_sector_a_request;
                const Files before = {{"f", noise(old_size, 1)}, {"g", noise(6000, 2)}};
                Files after = before;
                after["f"] = noise(new_size, 3);
                ASSERT_TRUE(make_volume({kBootDrive, 0, 400}, Kind::Ekfs64, before));
                for_each_fault(
                    rig, for_good, [] { return mount(1) && get("f"); }, [&] { return put("f", after["f"]); },
                    [&](bool succeeded) {
                        const Files shown = all_files();
                        EXPECT_TRUE(holds(succeeded ? after : before, shown));
                        ASSERT_TRUE(rig.remount());
                        EXPECT_TRUE(for_good && !succeeded ? holds(before) || holds(after) : holds(shown));
                    });
            }
        }
    }
}

// A drive that fails two requests anywhere in a change and then works again. On EKFS64 the first may be the
// confirmation of the write that switches the file over, which the disk then holds, and the second the first
// write that undoes it; the other kinds write the whole volume, and put it back from memory when that fails.
// Whichever they are, the change is made or it is not, and the mounted volume, a fresh mount and the result
// all say the same; the volume stays writable.
TEST(Faults, AChangeThatMeetsTwoFaultsIsWhatTheDiskShows) {
    const Files three = {{"keep", noise(3000, 1)}, {"f", noise(7819, 2)}, {"g", noise(6000, 3)}};
    const std::vector<std::string> more_gaps_than_files = {"f12", "f14", "f15", "f16", "f17",
                                                           "f18", "f19", "f20", "f21"};
    const struct {
        const char* what;
        Kind kind;
        Files made;
        Change change;
        std::vector<std::string> deleted_first = {};  // EKFS64 leaves gaps, which the change first closes
    } cases[] = {
        {"an overwrite that grows", Kind::Ekfs64, three, {"f", 20000}},
        {"an overwrite that shrinks", Kind::Ekfs64, three, {"f", 100}},
        {"a new file in the directory's last cluster", Kind::Ekfs64, three, {"new", 5000}},
        {"a new file that grows the directory", Kind::Ekfs64, some_files(16), {"new", 5000}},
        {"the first file", Kind::Ekfs64, {}, {"new", 5000}},
        {"a delete", Kind::Ekfs64, three, {"f", std::nullopt}},
        {"a delete of the last slot", Kind::Ekfs64, three, {"keep", std::nullopt}},
        {"a delete that shrinks the directory", Kind::Ekfs64, some_files(17), {"f26", std::nullopt}},
        {"a delete of the only file", Kind::Ekfs64, {{"only", noise(9000, 4)}}, {"only", std::nullopt}},
        {"an overwrite among gaps", Kind::Ekfs64, some_files(17), {"f13", 100}, more_gaps_than_files},
        {"a delete among gaps", Kind::Ekfs64, some_files(17), {"f22", std::nullopt}, more_gaps_than_files},
        {"an overwrite", Kind::Ekfs32, three, {"f", 20000}},
        {"a delete", Kind::Ekfs32, three, {"f", std::nullopt}},
        {"an overwrite", Kind::Fat12, three, {"f", 20000}},
        {"a new file", Kind::Fat12, three, {"new", 5000}},
    };
    constexpr DriveExtent kExtent = {kBootDrive, 0, 400};
    for (const auto& [what, kind, made, change, deleted_first] : cases) {
        Files before = made;
        for (const std::string& path : deleted_first) before.erase(path);
        // One sector a request makes a rewrite hundreds of requests, and pairs of them a great many.
        for (const bool one_sector_a_request : {false, kind == Kind::Ekfs64}) {
            Rig rig(kExtent.sector_count);
            rig.one_sector_a_request = one_sector_a_request;
            ASSERT_TRUE(make_volume(kExtent, kind, made) && mount(1));
            for (const std::string& path : deleted_first) ASSERT_TRUE(fs_delete_file(path.c_str()));
            const std::string sound = rig.disk.snapshot();
            bool met_the_first = true;
            for (size_t first = 0; met_the_first && !HasFailure(); ++first) {
                for (size_t second = first + 1; !HasFailure(); ++second) {
                    SCOPED_TRACE(testing::Message()
                                 << storage_fs_name(kind) << ", " << what << ", requests " << first << " and "
                                 << second << " fail"
                                 << (one_sector_a_request ? ", one sector a request" : ""));
                    rig.disk.restore(sound);
                    rig.restart();
                    ASSERT_TRUE(mount(1));
                    rig.fail_requests({first, second});
                    const bool succeeded = change.attempt();
                    met_the_first = rig.has_failed;
                    const bool met_both = rig.met_every_fault();
                    rig.mend_drive();

                    const Files shown = all_files();
                    EXPECT_TRUE(holds(succeeded ? change.applied_to(before) : before, shown));
                    EXPECT_TRUE(holds(shown, files_on_disk(kExtent, kind).value_or(Files{})));
                    EXPECT_FALSE(gFilesystem.is_read_only());
                    ASSERT_TRUE(rig.remount());
                    EXPECT_TRUE(holds(shown));
                    EXPECT_FALSE(storage_device_is_read_only(device_at()));
                    if (!met_both) break;
                }
            }
        }
    }
}

// A drive that dies once it has taken the switch, unconfirmed, takes none of the undo either. The write
// reports failure, the volume holds the file as memory shows it, takes no other change, not even a
// defragmentation, and is listed as read-only; the next mount finds the file as the disk holds it, old or
// new, and a writable volume.
TEST(Faults, AnEkfs64VolumeWhoseDriveRefusesTheUndoIsHeldUntilItIsMountedAgain) {
    Rig rig(400);
    const Files before = {{"keep", noise(3000, 1)}, {"f", noise(7819, 2)}, {"g", noise(6000, 3)}};
    const Change change = {"f", 20000};
    ASSERT_TRUE(make_volume({kBootDrive, 0, 400}, Kind::Ekfs64, before));
    bool was_held = false;
    for_each_fault(
        rig, true, [] { return mount(1) && get("f"); }, [&] { return change.attempt(); },
        [&](bool succeeded) {
            if (!gFilesystem.is_read_only()) return;
            was_held = true;
            EXPECT_FALSE(succeeded);
            EXPECT_TRUE(holds(before));
            EXPECT_FALSE(put("g", "other"));
            EXPECT_FALSE(fs_delete_file("keep"));
            EXPECT_FALSE(storage_defragment_device(id_of()));
            EXPECT_TRUE(storage_device_is_read_only(device_at()));
            ASSERT_TRUE(rig.remount());
            EXPECT_FALSE(storage_device_is_read_only(device_at()));
            EXPECT_TRUE(holds(before) || holds(change.applied_to(before)));
            EXPECT_TRUE(put("g", "other"));
        });
    EXPECT_TRUE(was_held);
}

// An overwrite stands once its slot is switched, even when the table sector that releases the old content
// then fails to be written: the old clusters stay taken on the disk, and no slot names them. The next change
// gives them back before it claims anything, so that when it is cut short, what it leaves behind is its own.
// The padding, deleted first, puts the new claims into an earlier sector of the table than the old content,
// and with 32 slots the new file makes the directory grow.
TEST(Faults, Ekfs64GivesBackWhatAFailedReleaseLeftBeforeTheNextChange) {
    Rig rig(1250);
    rig.one_sector_a_request = true;
    Files files = some_files(30);
    files["pad"] = std::string(100 * 4096, 'p');
    files["zz"] = noise(9000, 1);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 1250}, Kind::Ekfs64, files));
    files.erase("pad");
    files["zz"] = noise(9000, 2);
    const std::string new_file = noise(5000, 3);

    std::vector<uint32_t> old_content;
    const auto is_taken_on_disk = [&](uint32_t cluster) {
        return rig.disk.get(kEkfsFatStart + cluster / 128, cluster % 128 * 4) != 0;
    };
    size_t writes_before_change = 0;
    const auto overwrite_failing_at = [&](size_t request) {
        if (!mount(1) || !fs_delete_file("pad")) return false;
        const FileEntry& entry = gFilesystem.files[fs_find_file("zz")];
        old_content.clear();
        for (uint32_t step = 0; step < entry.cluster_count; ++step)
            old_content.push_back(follow_chain(gFilesystem, entry.first_cluster, step));
        rig.fail_after(request);
        const bool stands_unreleased = put("zz", files["zz"]) && is_taken_on_disk(old_content[0]);
        rig.mend_drive();
        writes_before_change = rig.traffic.writes;
        return stands_unreleased;
    };
    const std::string sound = rig.disk.snapshot();
    size_t release = 0;
    for (rig.restart(); !overwrite_failing_at(release); rig.restart()) {
        rig.disk.restore(sound);
        ASSERT_LT(++release, 100u);
    }
    rig.disk.restore(sound);

    for_each_fault(
        rig, true, [&] { return overwrite_failing_at(release); }, [&] { return put("new", new_file); },
        [&](bool succeeded) {
            if (rig.traffic.writes > writes_before_change) {
                for (const uint32_t cluster : old_content) EXPECT_FALSE(is_taken_on_disk(cluster)) << cluster;
            }
            ASSERT_TRUE(rig.remount());
            EXPECT_FALSE(gFilesystem.is_read_only());
            Files expected = files;
            // A flush that fails after the write it follows leaves the file on the disk, reported failed.
            if (succeeded || get("new")) expected["new"] = new_file;
            EXPECT_TRUE(holds(expected));
        });
}

// Changes of every kind, some of which meet a drive that fails one request or is cut off. After each step
// the mounted volume shows what a mount of the disk finds, and what the changes that succeeded made. A
// change that the cut drive reported failed may have been made or not, and nothing else. The volume stays
// writable throughout: what each fault leaves behind is given back before the next one can add to it.
class FaultyRun {
public:
    static constexpr uint32_t kSectors = 1000;

    // With `two_faults`, a drive that is not cut off fails two requests close together, rather than one.
    FaultyRun(uint32_t seed, bool one_sector_a_request, bool two_faults = false)
        : random_(seed), two_faults_(two_faults) {
        rig_.one_sector_a_request = one_sector_a_request;
        EXPECT_TRUE(make_volume(kExtent, Kind::Ekfs64) && rig_.remount());
    }

    void step() {
        const uint32_t choice = below(100);
        const std::string path = "f" + std::to_string(below(40));  // enough for a directory of 3 clusters
        // A defragmentation lays the volume out afresh over the old layout, which only a drive that works
        // again lets it put back.
        const bool faulty = below(3) != 0, cut_off = below(3) == 0 && choice < 80;
        if (faulty && two_faults_ && !cut_off) {
            const size_t first = below(14);
            rig_.fail_requests({first, first + 1 + below(6)});
        } else if (faulty) {
            rig_.fail_after(below(14), cut_off);
        }

        Files changed = model_;
        bool succeeded = true;
        SCOPED_TRACE(testing::Message() << "change " << choice << " of " << path
                                        << (faulty ? cut_off       ? ", drive cut off"
                                                     : two_faults_ ? ", two requests fail"
                                                                   : ", one request fails"
                                                   : ""));
        if (choice < 60) {
            const size_t sizes[] = {0, 1, 4096, 4097, below(9000), below(30000)};
            changed[path] = noise(sizes[below(6)], random_());
            succeeded = put(path, changed[path]);
        } else if (choice < 80) {
            succeeded = changed.erase(path) == 1 && fs_delete_file(path.c_str());
        } else if (choice < 90) {
            static_cast<void>(storage_defragment_device(1));
        } else {
            ASSERT_TRUE(rig_.remount());
        }
        rig_.mend_drive();

        // The power comes back after a cut, and a volume that a failure has unmounted is mounted again.
        const bool in_doubt = cut_off && rig_.has_failed;
        if (in_doubt || !gFilesystem.mounted) ASSERT_TRUE(rig_.remount());
        if (succeeded || (in_doubt && holds(changed))) model_ = changed;
        ASSERT_TRUE(holds(model_));
        ASSERT_TRUE(holds(model_, files_on_disk(kExtent).value_or(Files{})));
        ASSERT_FALSE(storage_device_is_read_only(device_at()));
    }

private:
    static constexpr DriveExtent kExtent = {kBootDrive, 0, kSectors};

    uint32_t below(uint32_t limit) { return random_() % limit; }

    Rig rig_{kSectors};
    std::mt19937 random_;
    const bool two_faults_;
    Files model_;
};

TEST(Faults, AFaultyRunOfEkfs64ChangesShowsWhatTheDiskHolds) {
    for (const bool two_faults : {false, true}) {
        for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
            FaultyRun run(seed, seed % 2 == 0, two_faults);
            for (int step = 0; step < 300; ++step) {
                ASSERT_NO_FATAL_FAILURE(run.step())
                    << "seed " << seed << (two_faults ? " with two faults" : "") << ", step " << step;
            }
        }
    }
}

// A volume may stay mounted after a failure only if the disk has not changed under it.
void expect_no_stale_mount(const Rig& rig, const std::string& before, const Files& files) {
    EXPECT_EQ(gFilesystem.mounted, gCurrentDeviceId != kNoDevice);
    if (gFilesystem.mounted) {
        EXPECT_TRUE(rig.disk.snapshot() == before);
        EXPECT_TRUE(holds(files));
    } else {
        EXPECT_FALSE(storage_target_device_by_id(id_of(1)));
    }
}

TEST(Faults, AHalfWrittenVolumeDoesNotStayMounted) {
    const Files files = some_files(6);
    const struct {
        const char* what;
        std::function<bool()> attempt;
        Files afterwards;
    } actions[] = {
        {"move up", [] { return storage_move_partition_by_id(2, 130); }, files},
        {"move down", [] { return storage_move_partition_by_id(2, 70); }, files},
        {"pack", [] { return storage_defragment_device(1); }, files},
        {"compact", [] { return storage_defragment_device(2); }, files},
        {"wipe", [] { return storage_wipe_device(2, Kind::Fat12); }, {}},
    };
    for (const Table table : {Table::Mbr, Table::Gpt}) {
        Rig rig(400);
        ASSERT_TRUE(make_table(table, {{100, 200}}) &&
                    make_volume({kBootDrive, 100, 200}, Kind::Ekfs64, files));
        const std::string before = rig.disk.snapshot();
        for (const auto& action : actions) {
            SCOPED_TRACE(action.what);
            for_each_fault(
                rig, false, [] { return mount(2); }, action.attempt,
                [&](bool succeeded) {
                    if (!succeeded) return expect_no_stale_mount(rig, before, files);
                    ASSERT_TRUE(rig.remount(1));
                    EXPECT_TRUE(holds(action.afterwards));
                });
        }
    }
}

TEST(Faults, AGptChangeSucceedsOnlyWithBothCopiesWritten) {
    Rig rig(200);
    ASSERT_TRUE(make_table(Table::Gpt, {{40, 10}}));
    for_each_fault(
        rig, false, [] { return storage_scan_devices(); }, [] { return storage_resize_partition(2, 20); },
        [&](bool succeeded) {
            if (!succeeded) return;
            EXPECT_EQ(rig.disk.get(2, 40), 59u);
            EXPECT_EQ(rig.disk.get(167, 40), 59u);
            EXPECT_EQ(rig.disk.get(1, 88), rig.disk.get(199, 88));
            rig.restart();
            EXPECT_TRUE(storage_create_partition(1, 100, 1));  // which checks the checksums
        });
}

TEST(Faults, AWipeThatMemoryCannotHoldLeavesTheOldTable) {
    Rig rig(70'000);
    ASSERT_TRUE(make_table(Table::Gpt, {{100, 200}}));
    rig.traffic = {};
    const host::AllocationLimit limit(100'000);
    EXPECT_FALSE(storage_wipe_device(1, Kind::Fat32));
    EXPECT_EQ(rig.traffic.writes, 0u);
}

TEST(Faults, LackOfMemoryIsAPlainFailure) {
    for (const Kind kind : {Kind::Ekfs64, Kind::Ekfs32, Kind::Fat12}) {
        Rig rig(300);
        const Files files = some_files(16);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 300}, kind, files));
        const std::string before = rig.disk.snapshot();
        const std::string content = noise(5000, 1);
        for (size_t granted = 0, refused = true; refused; ++granted) {
            rig.disk.restore(before);
            rig.restart();
            ASSERT_TRUE(storage_choose_mount_kind(1, kind));
            bool succeeded;
            {
                const host::AllocationLimit limit(0, granted);
                succeeded =
                    storage_target_device_by_id(1) && fs_write_file("new", content.data(), content.size());
                refused = limit.has_refused();
            }
            Files expected = files;
            if (succeeded) expected["new"] = content;
            ASSERT_TRUE((succeeded || refused) && rig.remount());
            ASSERT_TRUE(holds(expected)) << storage_fs_name(kind) << ", block " << granted;
        }
    }
}

}  // namespace
}  // namespace storage_test
