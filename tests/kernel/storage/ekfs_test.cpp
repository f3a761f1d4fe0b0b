// EKFS as it lies on the disk. No other tool reads it, so the offsets are spelled out here.
#include "kernel/storage/ekfs/format.h"
#include "kernel/storage/space.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

using testing::ElementsAre;

constexpr uint32_t kEnd = 0xFFFFFFFF;

std::vector<uint32_t> words(const Disk& disk, uint32_t sector, size_t offset, size_t count) {
    std::vector<uint32_t> result(count);
    std::memcpy(result.data(), disk.at(sector, offset), count * 4);
    return result;
}

std::string text(const Disk& disk, uint32_t sector, size_t offset = 0) {
    return reinterpret_cast<const char*>(disk.at(sector, offset));
}

TEST(Ekfs32, IsLaidOutTightly) {
    Rig rig(1000);
    ASSERT_TRUE(storage_wipe_device(1, Kind::Ekfs32));
    ASSERT_TRUE(put("/dir/big", std::string(4097, 'b')) && put("empty", "") && put("small", "hello"));

    EXPECT_EQ(text(rig.disk, 0), "EKFS32");
    EXPECT_THAT(words(rig.disk, 0, 8, 12), ElementsAre(1, 512, 8, 1, 1, 2, 2, 4, 3, 3, 1000, 0));
    EXPECT_THAT(words(rig.disk, 1, 0, 6), ElementsAre(kEnd, kEnd, 3, kEnd, kEnd, 0));
    EXPECT_EQ(text(rig.disk, 2), "dir/big");
    EXPECT_THAT(words(rig.disk, 2, 240, 4), ElementsAre(2, 4097, 0, 0));
    EXPECT_THAT(words(rig.disk, 2, 256 + 240, 2), ElementsAre(0, 0));
    EXPECT_EQ(text(rig.disk, 4 + 2 * 8), "hello");
}

// Halved or doubled, the cluster size would read each file from the wrong sectors, and the next write would
// make that so. It is the one field that no other contradicts on a small EKFS32 volume, which our writers
// always give clusters of 8 sectors.
TEST(EkfsMount, RefusesAClusterSizeThatIsOff) {
    for (const Kind kind : {Kind::Ekfs32, Kind::Ekfs64}) {
        for (const uint32_t sectors_per_cluster : {4u, 16u}) {
            SCOPED_TRACE(testing::Message() << storage_fs_name(kind) << ", " << sectors_per_cluster);
            Rig rig(3000);
            const Files files = {{"a.txt", "ten bytes."}, {"b.txt", "eleven byte"}, {"c", noise(9000, 1)}};
            ASSERT_TRUE(make_volume({kBootDrive, 0, 3000}, kind, files) && rig.remount());
            ASSERT_TRUE(put("n.txt", "new"));
            const std::string sound = rig.disk.snapshot();

            rig.disk.set(0, 16, sectors_per_cluster);
            rig.traffic = {};
            EXPECT_FALSE(rig.remount());
            EXPECT_FALSE(put("m.txt", "lost") || get("a.txt") || get("c"));
            EXPECT_EQ(rig.traffic.writes, 0u);

            rig.disk.set(0, 16, 8);
            EXPECT_TRUE(rig.disk.snapshot() == sound);
        }
    }
}

// 124 clusters from sector 2: the directory in cluster 2, then "a" in 3 and 4, "b" in 5 and "c" in 6.
class Ekfs64 : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(make_volume({kBootDrive, 0, 1000}, Kind::Ekfs64, files) && mount(1) && fs_flush());
    }

    Rig rig{1000};
    Files files = {{"a", noise(5000, 1)}, {"b", "bee"}, {"c", "sea"}};
};

TEST_F(Ekfs64, IsUpdatedInPlace) {
    EXPECT_EQ(text(rig.disk, 0), "EKFS64");
    EXPECT_THAT(words(rig.disk, 0, 8, 12), ElementsAre(1, 512, 8, 1, 1, 2, 124, 2, 768, 3, 1000, 0));
    EXPECT_THAT(words(rig.disk, 1, 0, 8), ElementsAre(kEnd, kEnd, kEnd, 4, kEnd, kEnd, kEnd, 0));

    // New content takes free clusters, and the old ones are free once the slot names the new.
    ASSERT_TRUE(put("a", noise(9000, 2)));
    EXPECT_THAT(words(rig.disk, 1, 12, 6), ElementsAre(0, 0, kEnd, kEnd, 8, 9));
    ASSERT_TRUE(put("a", "tiny") && put("d", noise(5000, 3)));
    EXPECT_THAT(words(rig.disk, 1, 12, 6), ElementsAre(kEnd, 7, kEnd, kEnd, kEnd, 0));
    EXPECT_EQ(text(rig.disk, 2 + 8), "tiny");

    for (const char* path : {"b", "a", "d", "c"}) ASSERT_TRUE(fs_delete_file(path));
    EXPECT_THAT(words(rig.disk, 0, 36, 3), ElementsAre(0, 0, 0));
    EXPECT_THAT(words(rig.disk, 1, 8, 7), testing::Each(0));
}

TEST_F(Ekfs64, EmptySlotsDoNotMisplaceAWrite) {
    empty_slot(rig.disk, 2);
    files.erase("a");
    const std::string with_gap = rig.disk.snapshot();
    for (const char* path : {"b", "c", "new"}) {
        rig.disk.restore(with_gap);
        Files expected = files;
        ASSERT_TRUE(rig.remount() && put(path, expected[path] = "changed") && rig.remount());
        EXPECT_TRUE(holds(expected));
    }
}

TEST_F(Ekfs64, ReadOnlyFilesStaySo) {
    rig.disk.set(3, 248, 1);
    ASSERT_TRUE(rig.remount() && fs_delete_file("a") && fs_flush() && rig.remount());
    EXPECT_FALSE(put("c", "other"));
    EXPECT_FALSE(fs_delete_file("c"));
    EXPECT_TRUE(put("b", "other"));
}

TEST_F(Ekfs64, DeletingAFileFreesOnlyItsOwnClusters) {
    rig.disk.set(1, 4 * 4, 5);  // the chain of "a" runs on into "b", as an interrupted update can leave it
    files.erase("a");
    ASSERT_TRUE(rig.remount() && fs_delete_file("a") && put("new", files["new"] = noise(20000, 4)));
    ASSERT_TRUE(rig.remount());
    EXPECT_TRUE(holds(files));
}

// The old content stays where it is until the new one is on the disk, so a file is replaced only where there
// is room for both; a write that finds none is refused before it writes anything.
TEST_F(Ekfs64, AFileIsReplacedOnlyWhereBothContentsFit) {
    constexpr size_t kCluster = 4096;
    const size_t free_clusters = 124 - 5 - 70;
    ASSERT_TRUE(put("big", files["big"] = noise(70 * kCluster, 5)));
    rig.traffic = {};
    EXPECT_FALSE(put("big", noise(70 * kCluster, 6)));
    EXPECT_FALSE(put("big", noise(free_clusters * kCluster + 1, 6)));
    EXPECT_EQ(rig.traffic.writes, 0u);
    EXPECT_TRUE(holds(files));

    ASSERT_TRUE(put("big", files["big"] = noise(free_clusters * kCluster, 7)));
    ASSERT_TRUE(put("big", files["big"] = noise(70 * kCluster, 8)) && rig.remount());
    EXPECT_TRUE(holds(files));
}

// A delete leaves its slot empty where it stands, so that the later files keep theirs; a full volume takes
// back the room that such slots hold.
TEST(Ekfs64Room, ADeletedFileMakesRoomForANewOne) {
    const struct {
        const char* what;
        uint32_t sectors;
        size_t most_files;
    } cases[] = {
        {"every cluster holds directory", 26, 48},
        {"every slot holds a file", 33'000, 65'535},
    };
    for (const auto& [what, sectors, most_files] : cases) {
        SCOPED_TRACE(what);
        Rig rig(sectors);
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, Kind::Ekfs64) && mount(1));
        std::vector<std::string> names;
        while (names.size() <= most_files && put("f" + std::to_string(names.size()), "")) {
            names.push_back("f" + std::to_string(names.size()));
        }
        ASSERT_EQ(names.size(), most_files);

        const size_t middle = most_files / 2;
        ASSERT_TRUE(fs_delete_file(names[middle].c_str()));
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(middle));
        EXPECT_TRUE(put("new", ""));
        EXPECT_FALSE(put("one too many", ""));
        names.push_back("new");
        ASSERT_TRUE(rig.remount());
        EXPECT_EQ(file_listing(), names);
    }
}

// A search for a free cluster steps over the stretches of the table that hold none. On a volume of two such
// stretches, filled up but for one cluster, a file of one cluster still finds it: in the first stretch or the
// second, from a hint just below it or, after a remount, from the first cluster on.
TEST(Ekfs64Room, AFullVolumeFindsItsOneFreeCluster) {
    constexpr uint32_t kSectors = 140'000;
    Rig rig(kSectors);
    ASSERT_TRUE(make_volume({kBootDrive, 0, kSectors}, Kind::Ekfs64) && mount(1));
    const uint32_t cluster_bytes = gFilesystem.cluster_bytes();
    // The directory, 500 clusters, "low" in the first stretch's fourth sector of the table, "high" in the
    // second stretch, and the rest.
    ASSERT_TRUE(
        put("first", std::string(500 * size_t{cluster_bytes}, 'f')) && put("low", "l") &&
        put("middle", std::string(FreeClusterCounts::kClustersPerGroup * size_t{cluster_bytes}, 'm')) &&
        put("high", "h"));
    const uint32_t taken = 1 + 500 + 1 + FreeClusterCounts::kClustersPerGroup + 1;
    ASSERT_GT(gFilesystem.cluster_count, taken);
    ASSERT_TRUE(put("rest", std::string(size_t{gFilesystem.cluster_count - taken} * cluster_bytes, 'r')));
    EXPECT_FALSE(put("one too many", "1"));

    for (const char* path : {"low", "high"}) {
        for (const bool remounting : {false, true}) {
            SCOPED_TRACE(testing::Message() << path << (remounting ? ", remounted" : ""));
            const uint32_t cluster = gFilesystem.files[fs_find_file(path)].first_cluster;
            ASSERT_TRUE(fs_delete_file(path));
            if (remounting) ASSERT_TRUE(rig.remount());
            ASSERT_TRUE(put("new", "n"));
            EXPECT_EQ(gFilesystem.files[fs_find_file("new")].first_cluster, cluster);
            EXPECT_FALSE(put("one too many", "1"));
            ASSERT_TRUE(fs_delete_file("new") && put(path, path));
        }
    }
}

struct Damage {
    const char* what;
    uint32_t sector;
    size_t offset;
    uint32_t value;
};

void expect_each_to_refuse_the_mount(Rig& rig, std::initializer_list<Damage> cases) {
    const std::string sound = rig.disk.snapshot();
    ASSERT_TRUE(rig.remount());
    for (const auto& [what, sector, offset, value] : cases) {
        rig.disk.restore(sound);
        rig.disk.set(sector, offset, value);
        EXPECT_FALSE(rig.remount()) << what;
        EXPECT_FALSE(gFilesystem.mounted) << what;
    }
}

TEST_F(Ekfs64, DamageRefusesTheMount) {
    expect_each_to_refuse_the_mount(rig, {
                                             {"cluster size overflows", 0, 16, 0x800000},
                                             {"table over the superblock", 0, 20, 0},
                                             {"table over the data", 0, 20, 2},
                                             {"table outside the volume", 0, 20, 0xFFFFFFFF},
                                             {"no table", 0, 24, 0},
                                             {"clusters outside the volume", 0, 32, 125},
                                             {"huge directory", 0, 40, 0x1000000},
                                             {"directory longer than its chain", 0, 40, 8192},
                                             {"directory of part of an entry", 0, 40, 255},
                                             {"directory of one byte", 0, 40, 1},
                                             {"entry count beside the directory", 0, 44, 2},
                                             {"data one sector after the table", 0, 28, 3},
                                             {"clusters of seven sectors", 0, 16, 7},
                                             {"chain too short", 1, 3 * 4, kEnd},
                                             {"chain leaves the volume", 1, 3 * 4, 126},
                                             {"chain into a reserved cluster", 1, 3 * 4, 1},
                                             {"one name twice", 3, 0, 'b'},
                                         });
}

// A write would land in a cluster that something else uses. A file whose chain is among them cannot be read.
TEST_F(Ekfs64, ChainsThatMeetMakeTheVolumeReadOnly) {
    struct Edit {
        uint32_t sector;
        size_t offset;
        uint32_t value;
    };
    const struct {
        const char* what;
        std::vector<Edit> edits;
        Files readable;
    } cases[] = {
        {"the directory runs back into itself", {{1, 2 * 4, 2}, {0, 40, 4 * 4096}, {0, 44, 64}}, files},
        {"the directory ends in a free cluster", {{1, 2 * 4, 0}}, files},
        {"a file runs back into itself",
         {{1, 3 * 4, 3}},
         {{"a", "<unreadable>"}, {"b", "bee"}, {"c", "sea"}}},
        {"a file ends in a free cluster",
         {{1, 4 * 4, 0}},
         {{"a", "<unreadable>"}, {"b", "bee"}, {"c", "sea"}}},
        {"two files share a cluster",
         {{2, 256 + 240, 6}},
         {{"a", files["a"]}, {"b", "<unreadable>"}, {"c", "<unreadable>"}}},
    };
    const std::string sound = rig.disk.snapshot();
    for (const auto& [what, edits, readable] : cases) {
        SCOPED_TRACE(what);
        rig.disk.restore(sound);
        for (const Edit& edit : edits) rig.disk.set(edit.sector, edit.offset, edit.value);
        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds(readable));
        EXPECT_FALSE(put("new", noise(9000, 5)) || put("b", "other") || fs_delete_file("c"));
        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds(readable));
    }
}

// A delete that moves the later slots down and is cut short leaves the last one moved in two places.
TEST_F(Ekfs64, ASlotLeftTwiceByAnInterruptedDeleteKeepsTheVolumeWritable) {
    const std::string slot_b(reinterpret_cast<const char*>(rig.disk.at(2, 256)), 256);
    const std::string slot_c(reinterpret_cast<const char*>(rig.disk.at(3)), 256);
    rig.disk.set_text(2, 0, slot_b + slot_c);
    files.erase("a");
    ASSERT_TRUE(rig.remount() && holds(files));
    ASSERT_TRUE(put("new", files["new"] = noise(9000, 5)) && rig.remount());
    EXPECT_TRUE(holds(files));
}

// Clusters in use that no slot names. Freed sector by sector, a chain that once grew into a lower cluster
// (20, 10, 21) may be left in two pieces, the first running into the freed cluster; beside the directory's
// cut-off cluster (30), that is still what one cut leaves, and the next write gives it all back. Three whole
// chains are more than that.
TEST_F(Ekfs64, ClustersThatNoSlotNamesAreCountedByTheChainsThatACutLeaves) {
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> links;
        bool writable;
    } cases[] = {
        {"a chain in two pieces and the directory's tail", {{20, 10}, {21, kEnd}, {30, kEnd}}, true},
        {"three chains", {{20, kEnd}, {21, kEnd}, {30, kEnd}}, false},
    };
    const std::string sound = rig.disk.snapshot();
    for (const auto& [what, links, writable] : cases) {
        SCOPED_TRACE(what);
        rig.disk.restore(sound);
        for (const auto& [cluster, link] : links) rig.disk.set(1, cluster * 4, link);
        ASSERT_TRUE(rig.remount());
        EXPECT_EQ(storage_device_is_read_only(device_at()), !writable);
        EXPECT_TRUE(holds(files));
        if (!writable) continue;
        Files written = files;
        ASSERT_TRUE(put("new", written["new"] = noise(100, 5)) && rig.remount());
        EXPECT_TRUE(holds(written));
        for (const auto& [cluster, link] : links) EXPECT_EQ(rig.disk.get(1, cluster * 4), 0u) << cluster;
    }
}

// The superblock's first cluster of the directory, one off. Read from there, the directory is another chain's
// bytes: the mount either refuses it, or holds the volume read-only with no file's bytes read from the wrong
// sectors (an empty file may bear a name from there), since the next write would store that directory for
// good.
TEST(EkfsMount, AnEkfs64DirectoryNamedOneClusterOffIsNeverWrittenThrough) {
    Files several;
    for (int i = 0; i < 20; ++i) several["f" + std::to_string(i)] = noise(100, i);
    // The first file's one cluster, before the directory's, reads as an empty slot and one of a long name.
    std::vector<std::pair<std::string, std::string>> six = {{"first", '\0' + std::string(299, 'n')}};
    for (int i = 1; i < 6; ++i) six.emplace_back("f" + std::to_string(i), noise(100 + i, i));
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> puts;  // onto an empty volume, in order
        int32_t off_by;
    } cases[] = {
        // "zeros" takes clusters 2 and 3, the directory 4, "bee" 5, and 6 is free.
        {"into the zeros of a file", {{"zeros", std::string(5000, '\0')}, {"bee", "bee"}}, -1},
        {"into a free cluster", {{"zeros", std::string(5000, '\0')}, {"bee", "bee"}}, +2},
        {"into a file's first cluster", {{"data", noise(5000, 1)}, {"bee", "bee"}}, -2},
        {"before a directory of several clusters", {several.begin(), several.end()}, -1},
        {"into a directory of several clusters", {several.begin(), several.end()}, +1},
        {"into a file's cluster that reads as a slot", six, -1},
    };
    for (const auto& [what, puts, off_by] : cases) {
        SCOPED_TRACE(what);
        Rig rig(1000);
        ASSERT_TRUE(make_volume({kBootDrive, 0, 1000}, Kind::Ekfs64) && rig.remount());
        for (const auto& [path, content] : puts) ASSERT_TRUE(put(path, content));
        const Files sound = all_files();
        rig.disk.set(0, 36, rig.disk.get(0, 36) + off_by);

        rig.traffic = {};
        if (!rig.remount()) continue;
        EXPECT_TRUE(storage_device_is_read_only(device_at()));
        for (const auto& [path, content] : all_files()) {
            if (content != "<unreadable>" && !content.empty())
                EXPECT_TRUE(sound.contains(path) && sound.at(path) == content) << path;
        }
        EXPECT_FALSE(put("new", "would store the wrong directory"));
        EXPECT_EQ(rig.traffic.writes, 0u);
    }
}

// Every writer empties a slot whole. A slot whose name lost its first byte while its cluster, size and the
// rest of its name stay holds a file that the mount cannot list: EKFS32's next rewrite would drop it, and
// EKFS64 would give its slot and clusters to the next new file. The volume is held read-only and nothing is
// written, so with the byte put back every file reads as it was written.
TEST(EkfsMount, ASlotWhoseNameLostItsFirstByteHoldsTheVolumeReadOnly) {
    const Files files = {
        {"a.txt", noise(5000, 1)}, {"b.txt", noise(9000, 2)}, {"c.txt", "sea"}, {"empty", ""}};
    for (const Kind kind : {Kind::Ekfs32, Kind::Ekfs64}) {
        for (const char* hidden : {"a.txt", "b.txt", "empty"}) {
            SCOPED_TRACE(testing::Message() << storage_fs_name(kind) << ", " << hidden);
            Rig rig(3000);
            ASSERT_TRUE(make_volume({kBootDrive, 0, 3000}, kind, files) && rig.remount());
            // The directory's first sector: EKFS32 names it, EKFS64 names its first cluster.
            const uint32_t directory =
                kind == Kind::Ekfs32 ? rig.disk.get(0, 28)
                                     : rig.disk.get(0, 28) + (rig.disk.get(0, 36) - 2) * rig.disk.get(0, 16);
            const size_t slot = std::distance(files.begin(), files.find(hidden)) * kEkfsSlotBytes;
            ASSERT_EQ(text(rig.disk, directory, slot), hidden);
            *rig.disk.at(directory, slot) = '\0';

            rig.traffic = {};
            rig.log.clear();
            ASSERT_TRUE(rig.remount());
            EXPECT_EQ(rig.log, "volume 1 is damaged: mounted read-only; stray records\n");
            for (const auto& [path, content] : all_files()) EXPECT_EQ(content, files.at(path)) << path;
            EXPECT_FALSE(put("new", noise(9000, 3)) || fs_delete_file("c.txt") ||
                         storage_defragment_device(1));
            EXPECT_EQ(rig.traffic.writes, 0u);

            *rig.disk.at(directory, slot) = *hidden;
            ASSERT_TRUE(rig.remount());
            EXPECT_TRUE(holds(files));
        }
    }
}

TEST(Ekfs32, DamageRefusesTheMount) {
    Rig rig(100);
    ASSERT_TRUE(make_volume({kBootDrive, 0, 100}, Kind::Ekfs32, {{"a", "text"}, {"b", ""}}));
    expect_each_to_refuse_the_mount(rig, {
                                             {"another version", 0, 8, 2},
                                             {"directory over the table", 0, 28, 1},
                                             {"directory over the data", 0, 32, 2},
                                             {"data one sector after the directory", 0, 36, 4},
                                             {"one entry fewer", 0, 44, 1},
                                             {"clusters of nine sectors", 0, 16, 9},
                                             {"too many entries", 0, 44, 257},
                                             {"file larger than the volume", 2, 244, 4097},
                                             {"empty file with a cluster", 2, 256 + 240, 5},
                                         });
}

TEST(Ekfs32, ExpandsIntoItsPartition) {
    Rig rig(20000);
    ASSERT_TRUE(make_table(Table::Mbr, {{100, 10000}}) && storage_wipe_device(2, Kind::Ekfs32));
    EXPECT_EQ(fs_free_bytes(), 1249u * 4096);
    EXPECT_EQ(ek_kernel_expand_disk(), 1u);

    ASSERT_TRUE(put("kept", "text") && storage_resize_partition(2, 16003));
    EXPECT_EQ(ek_kernel_expand_disk(), 0u);
    uint64_t free_bytes, total_bytes;
    ASSERT_TRUE(mount(2) && storage_query_mounted_device_space_by_id(2, &free_bytes, &total_bytes));
    EXPECT_EQ(free_bytes, 1248u * 4096);
    EXPECT_EQ(total_bytes, 2000u * 4096);

    ASSERT_EQ(get("kept"), "text");
    rig.fail_after(0);
    EXPECT_EQ(ek_kernel_expand_disk(), 0u);
    EXPECT_EQ(ek_kernel_expand_disk(), 1u);
    EXPECT_EQ(rig.disk.get(100, 48), 16003u);
    EXPECT_EQ(gCurrentDeviceId, 2u);
    EXPECT_EQ(get("kept"), "text");
    EXPECT_EQ(rig.log,
              "EKFS32 already spans available volume\n"
              "ERROR: EKFS not ready\n"
              "ERROR: EKFS expansion failed\n"
              "EKFS32 expanded to 16003 sectors\n");
}

// A longer entry that shares the volume's first sector says nothing of the room around it.
TEST(Ekfs32, GrowsIntoNoDamagedPartition) {
    Rig rig(20000);
    ASSERT_TRUE(make_table(Table::Mbr, {{100, 10000}}) && storage_wipe_device(2, Kind::Ekfs32));
    rig.disk.set<std::array<uint32_t, 3>>(0, 446 + 4, {0x0C, 100, 15000});
    rig.disk.set<std::array<uint32_t, 3>>(0, 446 + 16 + 4, {0x7F, 100, 10000});
    gStorageScanValid = false;
    EXPECT_EQ(ek_kernel_expand_disk(), 1u);
    EXPECT_EQ(rig.log, "EKFS32 already spans available volume\n");
    EXPECT_EQ(rig.disk.get(100, 48), 10000u);
}

TEST(Ekfs64Layout, TheTableCoversTheClustersAtEverySize) {
    EXPECT_EQ(ekfs64_recommended_sectors_per_cluster(1'000'000), 8u);
    EXPECT_EQ(ekfs64_recommended_sectors_per_cluster(300'000'000), 16u);

    Rig rig(1'056'800);
    for (const auto& [first, last] : {std::pair{10u, 4200u}, {1'056'750u, 1'056'800u}}) {
        for (uint32_t sectors = first; sectors < last; ++sectors) {
            const DriveExtent extent = {kBootDrive, 0, sectors};
            FilesystemState volume;
            ASSERT_TRUE(make_volume(extent, Kind::Ekfs64) && volume_open(volume, extent, Kind::Ekfs64, 0))
                << sectors;
            const uint32_t table_sectors = rig.disk.get(0, 24);
            const uint32_t clusters = rig.disk.get(0, 32);
            ASSERT_EQ(clusters, (sectors - 1 - table_sectors) / 8) << sectors;
            ASSERT_GE(table_sectors * 128, clusters + 2) << sectors;
            ASSERT_LE((table_sectors - 1) * 128, clusters + 2) << sectors;
        }
    }
}

}  // namespace
}  // namespace storage_test
