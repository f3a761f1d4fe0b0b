// Cluster chains that a damaged allocation table gives, on every kind of volume. Whatever the damage, a
// volume either refuses to mount, refuses every change, or changes without harm to the files it could read.
#include "kernel/storage/clusters.h"
#include "tests/kernel/storage/testing.h"

namespace storage_test {
namespace {

// Which cluster of the chain gets the damaged link. From `Joining` on, the other file's chain makes up the
// rest of the length.
enum class At { First, Second, Joining, Last };

// Where the damaged link leads.
enum class Target { Start, OtherFile, Reserved, Free, Outside, End, Freed };

struct Damage {
    const char* what;
    bool in_directory;  // else in the chain of "big"
    At at;
    Target target;
};

constexpr Damage kDamage[] = {
    {"a file runs back into itself", false, At::Second, Target::Start},
    {"a file runs into another", false, At::Joining, Target::OtherFile},
    {"a file runs into a reserved cluster", false, At::First, Target::Reserved},
    {"a file runs into a free cluster", false, At::First, Target::Free},
    {"a file leaves the volume", false, At::First, Target::Outside},
    {"a file ends early", false, At::First, Target::End},
    {"a file ends in a free cluster", false, At::Last, Target::Freed},
    {"a directory runs back into itself", true, At::First, Target::Start},
    {"a directory runs into a file", true, At::First, Target::OtherFile},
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
    uint32_t outside;  // the first cluster number past the volume
    std::vector<uint32_t> big;
    uint32_t other;
    uint32_t other_clusters;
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
        other = entry("other").first_cluster;
        other_clusters = entry("other").cluster_count;
    }

    size_t position(const std::vector<uint32_t>& chain, At at) const {
        switch (at) {
            case At::First: return 0;
            case At::Second: return 1;
            case At::Joining: return chain.size() - other_clusters - 1;
            case At::Last: return chain.size() - 1;
        }
        return 0;
    }

    uint32_t target_cluster(Target target, uint32_t start) const {
        switch (target) {
            case Target::Start: return start;
            case Target::OtherFile: return other;
            case Target::Reserved: return 1;
            case Target::Free: return outside - 1;
            case Target::Outside: return outside;
            case Target::End: return end_of_chain(kind);
            case Target::Freed: return 0;
        }
        return 0;
    }

    // False when the volume has no such chain.
    bool apply(Disk& disk, const Damage& damage) const {
        const std::vector<uint32_t>& chain = damage.in_directory ? directory : big;
        if (chain.empty()) return false;
        const uint32_t cluster = chain[std::min(position(chain, damage.at), chain.size() - 1)];
        tables.set_link(disk, cluster, target_cluster(damage.target, chain[0]));
        return true;
    }
};

class Chains : public testing::TestWithParam<VolumeCase> {};

TEST_P(Chains, DamageIsRefusedOrContained) {
    const auto [kind, sectors] = GetParam();
    Rig rig(sectors);
    ASSERT_TRUE(make_volume({kBootDrive, 0, sectors}, kind, kFiles) && mount(1) &&
                load_fat_cache(gFilesystem));
    const std::string sound = rig.disk.snapshot();
    const Layout layout;

    for (const Damage& each : kDamage) {
        SCOPED_TRACE(each.what);
        rig.disk.restore(sound);
        if (!layout.apply(rig.disk, each) || !rig.remount()) continue;

        Files expected = all_files();
        const bool all_read =
            std::ranges::none_of(expected, [](const auto& file) { return file.second == "<unreadable>"; });
        const bool deleted = fs_delete_file("other");
        const bool written = put("new", noise(12000, 3));
        if (deleted) expected.erase("other");
        if (written) expected["new"] = noise(12000, 3);
        if (kind == Kind::Ekfs64) {
            EXPECT_FALSE(deleted || written) << "written in place, a file would go where the damage leads";
        } else {
            EXPECT_EQ(written, all_read) << "rewritten whole, a volume changes once every file is in memory";
        }

        ASSERT_TRUE(rig.remount());
        EXPECT_TRUE(holds(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Chains, testing::ValuesIn(kEveryKind),
                         [](const auto& info) { return storage_fs_name(info.param.kind); });

}  // namespace
}  // namespace storage_test
