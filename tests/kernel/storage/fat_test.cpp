// FAT geometry, names and damage. interop_test.cpp has the checks by other tools.
#include "kernel/storage/fat/fat.h"
#include "kernel/storage/clusters.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

struct Sweep {
    Kind kind;
    uint32_t bits;
    uint32_t min_clusters, max_clusters;
    uint32_t first_size, last_size;
};

testing::AssertionResult is_sound(const Sweep& sweep, uint32_t sectors) {
    FilesystemState volume;
    if (!volume_format(volume, {kBootDrive, 0, sectors}, sweep.kind))
        return testing::AssertionFailure() << "refused";
    const FatGeometry& fat = volume.fat;
    const uint32_t clusters =
        (sectors - fat.reserved_sectors - 2 * fat.sectors_per_fat - fat.root_entries / 16) /
        volume.sectors_per_cluster;
    const uint64_t needed_sectors = ((clusters + uint64_t{2}) * sweep.bits + 4095) / 4096;
    if (clusters >= sweep.min_clusters && clusters <= sweep.max_clusters &&
        fat.sectors_per_fat >= needed_sectors && fat.sectors_per_fat <= needed_sectors + 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << clusters << " clusters, " << fat.sectors_per_fat << " sectors a table";
}

TEST(FatGeometry, IsSoundAtEverySize) {
    const Sweep sweeps[] = {
        {Kind::Fat12, 12, 1, 4084, 18, 40'000},
        {Kind::Fat16, 16, 4085, 65524, 4150, 140'000},
        {Kind::Fat32, 32, 65525, 268'435'444, 66'581, 200'000},
        {Kind::Fat32, 32, 65525, 268'435'444, 0xFFFF0000, 0xFFFFFFFF},
    };
    for (const Sweep& sweep : sweeps) {
        for (uint32_t sectors = sweep.first_size; sectors < sweep.last_size; ++sectors) {
            ASSERT_TRUE(is_sound(sweep, sectors)) << storage_fs_name(sweep.kind) << " on " << sectors;
        }
    }

    FilesystemState volume;
    for (const auto [kind, sectors] :
         {VolumeCase{Kind::Fat12, 17}, {Kind::Fat12, 600'000}, {Kind::Fat16, 4149}, {Kind::Fat32, 66'580}}) {
        EXPECT_FALSE(volume_format(volume, {kBootDrive, 0, sectors}, kind)) << sectors;
    }
    ASSERT_TRUE(volume_format(volume, {kBootDrive, 0, 200'000}, Kind::Fat16));
    EXPECT_EQ(std::tuple(volume.sectors_per_cluster, volume.cluster_count, volume.fat.sectors_per_fat),
              std::tuple(4u, 49'894u, 195u));
}

TEST(FatGeometry, TheBootSectorDecidesTheKind) {
    const struct {
        uint32_t clusters;
        uint16_t table_sectors, root_entries;
        Kind expected;
    } cases[] = {
        {4084, 12, 16, Kind::Fat12},  {4085, 16, 16, Kind::Fat16},  {65524, 256, 16, Kind::Fat16},
        {65525, 512, 0, Kind::Fat32}, {65525, 512, 16, Kind::None}, {5000, 20, 0, Kind::None},
        {4084, 11, 16, Kind::None},  // the table is too small for the clusters
        {65525, 511, 0, Kind::None},
    };
    Rig rig(70'000);
    rig.disk.set<uint16_t>(0, 11, 512);
    rig.disk.set<std::array<uint8_t, 4>>(0, 13, {1, 1, 0, 1});  // sectors a cluster, reserved sectors, tables
    rig.disk.set(0, 44, 2);
    rig.disk.set<uint16_t>(0, 510, 0xAA55);
    for (const auto& [clusters, table_sectors, root_entries, expected] : cases) {
        rig.disk.set<uint16_t>(0, 17, root_entries);
        rig.disk.set<uint16_t>(0, 22, table_sectors);
        rig.disk.set(0, 32, 1 + table_sectors + root_entries / 16 + clusters);
        EXPECT_EQ(storage_detect_volume_filesystem({kBootDrive, 0, 70'000}), expected) << clusters;
    }
}

// Each copy of the table begins with the media byte, all other bits of the entry set. That places the tables:
// with a field that puts one elsewhere, the root would read as empty and the next write would make it so.
TEST(FatGeometry, TablesOutOfPlaceRefuseTheMount) {
    for (const auto [kind, sectors] : {kEveryKind[2], kEveryKind[3], kEveryKind[4]}) {
        const bool is_fat32 = kind == Kind::Fat32;
        const struct {
            const char* what;
            size_t offset, width;
            int change;
        } cases[] = {
            {"one more reserved sector", 14, 2, 1},
            {"one reserved sector fewer", 14, 2, -1},
            {"longer tables", is_fat32 ? 36u : 22u, is_fat32 ? 4u : 2u, 1},
            {"one more table", 16, 1, 1},
        };
        Rig rig(sectors);
        ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, {{"a", "text"}, {"dir/b", noise(5000, 1)}}));
        const std::string sound = rig.disk.snapshot();
        for (const auto& [what, offset, width, change] : cases) {
            rig.disk.restore(sound);
            uint32_t value = 0;
            std::memcpy(&value, rig.disk.at(0, offset), width);
            value += change;
            std::memcpy(rig.disk.at(0, offset), &value, width);
            EXPECT_FALSE(rig.remount(0)) << storage_fs_name(kind) << ": " << what;
        }
    }
}

// One sector a cluster; the tables in sectors 1 and 2, the root from 3, cluster 2 in sector 17.
class Fat12 : public testing::Test {
protected:
    static constexpr uint32_t kRoot = 3;
    static constexpr uint32_t kFirstData = 17;

    void SetUp() override { ASSERT_TRUE(storage_wipe_device(1, Kind::Fat12)); }

    Rig rig{300};
};

TEST_F(Fat12, EachNameGetsAShortNameOfItsOwn) {
    const struct {
        const char* name;
        const char* short_name;
        size_t long_records;
    } cases[] = {
        {"readme.txt", "README  TXT", 0},
        {"README.TXT", "README~1TXT", 1},
        {"Makefile", "MAKEFILE   ", 1},
        {"my file.txt", "MYFILE~1TXT", 1},
        {"averyl~2.txt", "AVERYL~2TXT", 0},
        {"averylongname1.txt", "AVERYL~1TXT", 2},
        {"averylongname2.txt", "AVERYL~3TXT", 2},
        {".profile", "FILE~1  PRO", 1},
        {"a+b.tar.gz", "A_BTAR~1GZ ", 1},
        {"thirteen.char", "THIRTE~1CHA", 1},
        {"caf\xE9", "CAF_~1     ", 1},
    };
    Files files;
    size_t record = 0;
    for (const auto& [name, short_name, long_records] : cases) {
        ASSERT_TRUE(put(name, files[name] = name));
        record += long_records;
        EXPECT_EQ(std::string(rig.disk.at(kRoot, record * 32), rig.disk.at(kRoot, record * 32 + 11)),
                  short_name);
        ++record;
    }
    ASSERT_TRUE(rig.remount());
    EXPECT_TRUE(holds(files));
}

TEST_F(Fat12, DirectoriesFollowFromPaths) {
    ASSERT_TRUE(put("a/b", "text"));
    EXPECT_FALSE(put("a", "both a file and a directory"));
    EXPECT_FALSE(put("a/b/c", "likewise"));
    EXPECT_NE(fs_find_file("a"), kNoFile);

    ASSERT_TRUE(rig.remount() && fs_find_file("a") != kNoFile);
    EXPECT_EQ(get("a"), std::nullopt);
    ASSERT_TRUE(fs_delete_file("a/b") && rig.remount());
    EXPECT_NE(fs_find_file("a"), kNoFile);
    ASSERT_TRUE(fs_delete_file("a") && rig.remount());
    EXPECT_EQ(fs_find_file("a"), kNoFile);
}

// Stored, such a name would hold the volume read-only from the next mount on.
TEST_F(Fat12, ANameWithACharacterThatFatForbidsIsRefused) {
    for (const char* name : {"a:b", "why?", "x*y", "<in>", "p|q", "say\"", "tab\there", "d:/f"}) {
        EXPECT_FALSE(put(name, "x")) << name;
        EXPECT_EQ(fs_find_file(name), kNoFile) << name;
    }
    ASSERT_TRUE(rig.remount());
    EXPECT_TRUE(put("other", "still writable"));
}

TEST_F(Fat12, ANameThatCannotBeKeptMakesTheVolumeReadOnly) {
    const std::string directory(230, 'd');
    ASSERT_TRUE(put("Price", "5") && put(directory + "/123456789", "deep"));
    const std::string sound = rig.disk.snapshot();

    rig.disk.set<uint16_t>(kRoot, 1, 0x20AC);
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("?rice"), "5");
    EXPECT_FALSE(put("other", "") || fs_delete_file("?rice") || storage_defragment_device(1));

    rig.disk.restore(sound);
    rig.disk.set(kFirstData, 2 * 32 + 22, '0');  // a tenth character, past the longest path
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get(directory + "/123456789"), std::nullopt);
    EXPECT_EQ(get("Price"), "5");
    EXPECT_FALSE(put("other", ""));

    rig.disk.restore(sound);
    rig.disk.set<uint8_t>(kRoot, 0, 0xE5);       // the long name is gone,
    rig.disk.set<uint8_t>(kRoot, 32 + 4, 0x90);  // and the short one ends in a letter of some code page
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("pric\x90"), "5");
    EXPECT_FALSE(put("other", ""));

    // "データ" in a double-byte code page, whose second bytes include '[': a sound name, not a malformed one.
    rig.disk.set_text(kRoot, 32, "\x83\x66\x81\x5B\x83\x5E");
    rig.log.clear();
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("\x83\x66\x81[\x83^"), "5");
    EXPECT_FALSE(put("other", ""));
    EXPECT_EQ(rig.log, "");
}

// A cluster marked bad is in no chain and no room: with the first, one among a file's and the last cluster
// marked, a file takes exactly the clusters that are left, and one byte more is refused before anything is
// written.
TEST_F(Fat12, ClustersMarkedBadAreLeftOut) {
    constexpr uint32_t kBad = 0xFF7, kEnd = 0xFFF;
    const uint32_t last = gFilesystem.cluster_count + 1;
    TableCopies(gFilesystem).set_link(rig.disk, 2, kBad);
    TableCopies(gFilesystem).set_link(rig.disk, 5, kBad);
    TableCopies(gFilesystem).set_link(rig.disk, last, kBad);
    ASSERT_TRUE(rig.remount() && put("d/f", noise(1500, 1)));
    const auto link = [&](uint32_t copy, uint32_t cluster) {
        return fat_entry_get(rig.disk.at(1 + copy), Kind::Fat12, cluster);
    };
    // "d" in cluster 3, "f" in 4, 6 and 7.
    EXPECT_EQ(std::vector({link(0, 3), link(0, 4), link(0, 6), link(0, 7)}),
              std::vector({kEnd, 6u, 7u, kEnd}));

    const std::string rest = noise((gFilesystem.cluster_count - 3 - 4) * 512, 2);
    rig.traffic = {};
    EXPECT_FALSE(put("g", rest + "x"));
    EXPECT_EQ(rig.traffic.writes, 0u);
    ASSERT_TRUE(put("g", rest) && rig.remount());
    EXPECT_TRUE(holds({{"d/f", noise(1500, 1)}, {"g", rest}}));
    for (const uint32_t copy : {0, 1}) {
        for (const uint32_t cluster : {2u, 5u, last}) EXPECT_EQ(link(copy, cluster), kBad) << cluster;
    }
}

TEST_F(Fat12, DamagedChainsAreContained) {
    // The directory in cluster 2, "f" in 3 to 5 and "g" in 6.
    ASSERT_TRUE(put("d/f", noise(1500, 1)) && put("g", "sound"));
    const std::string sound = rig.disk.snapshot();

    rig.disk.set<uint8_t>(1, 6, 0);  // cluster 4 is free
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("d/f"), std::nullopt);
    EXPECT_FALSE(put("other", "would lose the damaged file for good"));
    EXPECT_TRUE(put("d/f", "replaced"));

    rig.disk.restore(sound);
    rig.disk.set<uint16_t>(1, 7, 0x0030);  // cluster 5 leads back to 3
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("d/f"), noise(1500, 1));

    // Either the entry of "g" or the link from 3 is wrong, and "g" does not end where its file does.
    rig.disk.restore(sound);
    rig.disk.set<uint16_t>(kRoot, 32 + 26, 4);
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(get("d/f"), std::nullopt);
    EXPECT_EQ(get("g"), std::nullopt);

    rig.disk.restore(sound);
    rig.disk.set<uint8_t>(kFirstData, 2 * 32 + 11, 0x10);  // "f" is now its own parent
    rig.disk.set<uint16_t>(kFirstData, 2 * 32 + 26, 2);
    EXPECT_FALSE(rig.remount());
}

}  // namespace
}  // namespace storage_test
