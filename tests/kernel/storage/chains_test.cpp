// Cluster chains that a damaged allocation table gives, on every kind of volume. A file whose chain cannot be
// trusted cannot be read, and every other file reads as stored. The volume either refuses to mount, as its
// mount rules say, or it is held read-only, or it changes once the damaged files are deleted.
#include "kernel/storage/clusters.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

// Which cluster of the chain gets the damaged link. From `Joining` on, the other file's chain makes up the
// rest of the length, from its first cluster or from its second.
enum class At { First, Second, Joining, JoiningSecond, Last };

// Where the damaged link leads.
enum class Target { Start, OtherFile, OtherFileSecond, Directory, Reserved, Free, Outside, End, Freed };

struct Damage {
    const char* what;
    bool in_directory;  // else in the chain of "big"
    At at;
    Target target;
    std::vector<std::string> unreadable;
    std::vector<Kind> refused_on;      // where the mount rules refuse the whole volume
    bool shows_stray_records = false;  // a file's bytes, read as a directory's, hold records in use
};

const Damage kDamage[] = {
    {"a file runs back into itself", false, At::Second, Target::Start, {"big"}, {}},
    {"a file runs into another", false, At::Joining, Target::OtherFile, {"big"}, {}},
    {"a file runs into the middle of another",
     false,
     At::JoiningSecond,
     Target::OtherFileSecond,
     {"big", "other"},
     {}},
    {"a file runs into a directory", false, At::First, Target::Directory, {"big"}, {}},
    {"a file runs into a reserved cluster", false, At::First, Target::Reserved, {"big"}, {Kind::Ekfs64}},
    {"a file runs into a free cluster", false, At::First, Target::Free, {"big"}, {Kind::Ekfs64}},
    {"a file leaves the volume", false, At::First, Target::Outside, {"big"}, {Kind::Ekfs64}},
    {"a file ends early", false, At::First, Target::End, {"big"}, {Kind::Ekfs64}},
    {"a file ends in a free cluster", false, At::Last, Target::Freed, {"big"}, {}},
    {"a directory runs back into itself", true, At::First, Target::Start, {}, {}},
    {"a directory runs into a file", true, At::First, Target::OtherFile, {}, {Kind::Ekfs64}, true},
};

// With the empty files, the directory of EKFS64 takes two clusters.
const Files kFiles = [] {
    Files files = {{"big", noise(9000, 1)}, {"other", noise(5000, 2)}, {"d/f", "in a directory"}};
    for (int i = 0; i < 15; ++i) files["empty" + std::to_string(i)] = "";
    return files;
}();

std::vector<uint32_t> chain_of(uint32_t cluster, size_t count) {
    std::vector<uint32_t> chain;
    for (; chain.size() < count; cluster = cluster_link(gFilesystem, cluster)) chain.push_back(cluster);
    return chain;
}

const FileEntry& entry(const char* path) {
    return gFilesystem.files[gFilesystem.files.find(path)];
}

// Where the sound volume keeps its tables and chains.
struct Layout {
    Kind kind;
    TableCopies tables;
    uint32_t outside;   // the first cluster number past the volume
    uint32_t free = 0;  // the last free cluster, if there is one
    std::vector<uint32_t> big;
    std::vector<uint32_t> other;      // its first two clusters
    std::vector<uint32_t> directory;  // empty where the directory is not a chain

    Layout()
        : kind(gFilesystem.kind), tables(gFilesystem), outside(kFirstCluster + gFilesystem.cluster_count) {
        const FilesystemState& volume = gFilesystem;
        if (is_fat(kind)) {
            directory = chain_of(entry("d").first_cluster, 1);
        } else if (kind == Kind::Ekfs64) {
            directory = chain_of(volume.ekfs.directory.first_cluster,
                                 volume.clusters_for(volume.ekfs.directory.bytes));
        }
        big = chain_of(entry("big").first_cluster, entry("big").cluster_count);
        other = chain_of(entry("other").first_cluster, 2);
        for (uint32_t cluster = kFirstCluster; cluster < outside; ++cluster) {
            if (cluster_link(volume, cluster) == kFreeCluster) free = cluster;
        }
    }

    size_t position(const std::vector<uint32_t>& chain, At at) const {
        switch (at) {
            case At::First: return 0;
            case At::Second: return 1;
            case At::Joining: return chain.size() - entry("other").cluster_count - 1;
            case At::JoiningSecond: return chain.size() - entry("other").cluster_count;
            case At::Last: return chain.size() - 1;
        }
        return 0;
    }

    uint32_t target_cluster(Target target, uint32_t start) const {
        switch (target) {
            case Target::Start: return start;
            case Target::OtherFile: return other[0];
            case Target::OtherFileSecond: return other[1];
            case Target::Directory: return directory.empty() ? 0 : directory[0];
            case Target::Reserved: return 1;
            case Target::Free: return free;
            case Target::Outside: return outside;
            case Target::End: return end_of_chain(kind);
            case Target::Freed: return 0;
        }
        return 0;
    }

    // False when the volume has no such chain.
    bool apply(Disk& disk, const Damage& damage) const {
        const std::vector<uint32_t>& chain = damage.in_directory ? directory : big;
        const uint32_t target = target_cluster(damage.target, chain.empty() ? 0 : chain[0]);
        if (chain.empty() || (target == 0 && damage.target != Target::Freed)) return false;
        const uint32_t cluster = chain[std::min(position(chain, damage.at), chain.size() - 1)];
        tables.set_link(disk, cluster, target);
        return true;
    }
};

// What the mount says about the damage.
std::string damage_line(const Damage& damage, bool read_only) {
    std::string line = "volume 1 is damaged";
    if (read_only) line += ": mounted read-only";
    if (damage.shows_stray_records) line += "; stray records";
    for (size_t i = 0; i < damage.unreadable.size(); ++i) {
        line += (i != 0 ? ", " : read_only ? "; unreadable: " : ": unreadable: ") + damage.unreadable[i];
    }
    return line + "\n";
}

class Chains : public testing::TestWithParam<VolumeCase> {};

TEST_P(Chains, DamagedFilesCannotBeReadAndTheRestReadsAsStored) {
    const auto [kind, sectors] = GetParam();
    Rig rig(sectors);
    ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, kFiles) && mount(1) &&
                load_fat_cache(gFilesystem));
    const std::string sound = rig.disk.snapshot();
    const Layout layout;

    for (const Damage& each : kDamage) {
        SCOPED_TRACE(each.what);
        rig.disk.restore(sound);
        if (!layout.apply(rig.disk, each)) continue;
        rig.log.clear();
        const bool refused = std::ranges::count(each.refused_on, kind) != 0;
        ASSERT_EQ(rig.remount(), !refused);
        if (refused) continue;

        // Written in place, a file would go where the damage leads, and a rewrite would store what a damaged
        // directory chain gave. A rewrite needs every other file, which two damaged ones rule out.
        const bool read_only = kind == Kind::Ekfs64 || each.in_directory || each.unreadable.size() > 1;
        EXPECT_EQ(rig.log, damage_line(each, read_only));
        EXPECT_EQ(storage_device_is_read_only(device_at()), read_only);
        Files readable = kFiles;
        for (const std::string& path : each.unreadable) readable[path] = "<unreadable>";
        const Files listed = all_files();
        if (each.in_directory)
            std::erase_if(readable, [&](const auto& file) { return !listed.contains(file.first); });
        EXPECT_TRUE(holds(readable, listed));

        // A rewrite waits until the damaged files are deleted or replaced.
        rig.traffic = {};
        const std::string content = noise(12000, 3);
        EXPECT_EQ(volume_write_file(gFilesystem, "new", content.data(), content.size()),
                  read_only ? WriteResult::ReadOnlyVolume : WriteResult::DamagedFile);
        for (const std::string& path : each.unreadable) EXPECT_EQ(fs_delete_file(path.c_str()), !read_only);
        if (read_only) {
            EXPECT_EQ(rig.traffic.writes, 0u);
            continue;
        }
        for (const std::string& path : each.unreadable) readable.erase(path);
        EXPECT_TRUE(put("new", readable["new"] = content));
        rig.log.clear();
        ASSERT_TRUE(rig.remount());
        EXPECT_EQ(rig.log, "");
        EXPECT_TRUE(holds(readable));
    }
}

// A folder whose chain comes back to its own first cluster, when that cluster is full of records: read along
// the loop, every record would come again, and the names twice over would refuse the whole volume. It is
// read once, and held read-only like any damaged folder.
TEST_P(Chains, AFullFolderThatLoopsIsReadOnceAndHeldReadOnly) {
    const auto [kind, sectors] = GetParam();
    if (!is_fat(kind)) GTEST_SKIP() << "only FAT has folders";
    Rig rig(sectors);
    Files files = {{"top", "at the root"}};
    for (int i = 0; i < 40; ++i) files["folder/file number " + std::to_string(i)] = std::to_string(i);
    ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, files) && mount(1) &&
                load_fat_cache(gFilesystem));
    const uint32_t folder = entry("folder").first_cluster;
    ASSERT_GT(entry("folder").cluster_count, 1u);
    TableCopies(gFilesystem).set_link(rig.disk, folder, folder);

    rig.log.clear();
    ASSERT_TRUE(rig.remount());
    EXPECT_EQ(rig.log, "volume 1 is damaged: mounted read-only\n");
    EXPECT_TRUE(storage_device_is_read_only(device_at()));
    const Files listed = all_files();
    EXPECT_GT(listed.size(), 2u);
    for (const auto& [path, content] : listed) EXPECT_EQ(content, files.at(path)) << path;
}

// The mount's line names as many damaged files as one line holds, and counts the rest.
TEST(Chains, TheMountLineCountsTheFilesItHasNoRoomToName) {
    Rig rig(4000);
    Files files;
    for (char letter = 'a'; letter <= 'j'; ++letter) files[std::string(240, letter)] = "x";
    ASSERT_TRUE(make_volume({kBootDrive, 0, 4000}, Kind::Ekfs64, files) && mount(1));
    const TableCopies tables(gFilesystem);
    for (const FileEntry& file : gFilesystem.files)
        tables.set_link(rig.disk, file.first_cluster, kFreeCluster);

    rig.log.clear();
    ASSERT_TRUE(rig.remount());
    const std::string names =
        std::string(240, 'a') + ", " + std::string(240, 'b') + ", " + std::string(240, 'c');
    EXPECT_EQ(rig.log, "volume 1 is damaged: mounted read-only; unreadable: " + names + " and 7 more\n");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Chains, testing::ValuesIn(kEveryKind),
                         [](const auto& info) { return storage_fs_name(info.param.kind); });

}  // namespace
}  // namespace storage_test
