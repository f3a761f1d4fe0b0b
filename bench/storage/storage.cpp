// What storage asks of a drive, in sectors and in calls, and how a FAT rewrite and EKFS64 deletes scale.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/measure.h"
#include "kernel/storage/clusters.h"
#include "tests/kernel/storage/rig.h"

using namespace storage_test;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void report_count(const std::string& what, size_t figure, const char* yardstick_name, size_t yardstick,
                  double target) {
    const double ratio = static_cast<double>(figure) / static_cast<double>(yardstick);
    std::printf("%s: %zu  vs %s %zu  ratio %.2f (target <= %g)%s\n", what.c_str(), figure, yardstick_name,
                yardstick, ratio, target, ratio <= target ? "" : "  MISS");
}

void mount_filled(Rig& rig, Kind kind, const Files& files) {
    const auto sectors = static_cast<uint32_t>(rig.disk.bytes().size() / kSectorBytes);
    require(make_volume({kBootDrive, 0, sectors}, kind, files) && rig.remount());
    rig.traffic = {};
}

Files numbered_files(int count, size_t size) {
    Files files;
    for (int i = 0; i < count; ++i) files["f" + std::to_string(i)] = std::string(size, 'x');
    return files;
}

// What `work` asks of the drive, on an EKFS64 volume of `file_count` files of `file_size` bytes.
template <typename Work>
Traffic ekfs64_traffic(uint32_t disk_sectors, int file_count, size_t file_size, Work work) {
    Rig rig(disk_sectors);
    mount_filled(rig, Kind::Ekfs64, numbered_files(file_count, file_size));
    work();
    return rig.traffic;
}

size_t sectors_moved(const Traffic& traffic) {
    return traffic.sectors_read + traffic.sectors_written;
}

// Adds a file, and grows the first one by a cluster from the far end of the volume.
Traffic small_writes(int file_count) {
    return ekfs64_traffic(400'000, file_count, 16'384,
                          [] { require(put("new", "small") && put("f0", std::string(16'385, 'y'))); });
}

void bench_small_writes() {
    const Traffic few = small_writes(48), many = small_writes(4800);
    report_count("sectors moved by two small EKFS64 writes among 4800 files", sectors_moved(many), "among 48",
                 sectors_moved(few), 1.1);
    report_count("drive calls of the same", many.reads + many.writes, "among 48", few.reads + few.writes,
                 1.2);
}

void bench_reading_everything(Kind kind) {
    constexpr size_t kFiles = 100, kFileSectors = 128;
    Rig rig(100'000);
    mount_filled(rig, kind, numbered_files(kFiles, kFileSectors * kSectorBytes));
    require(all_files().size() == kFiles);

    const std::string name = storage_fs_name(kind);
    report_count("sectors read for all files, " + name, rig.traffic.sectors_read, "contents and one table",
                 kFiles * kFileSectors + allocation_table_sectors(kind, gFilesystem.cluster_count), 1);
    report_count("drive calls for all files, " + name, rig.traffic.reads, "files and one table", kFiles + 1,
                 1);
}

// Deletes the first file, whose slot comes before every other.
Traffic first_delete(int file_count) {
    return ekfs64_traffic(200'000, file_count, 1, [] { require(fs_delete_file("f0")); });
}

void bench_first_delete() {
    const Traffic few = first_delete(48), many = first_delete(4800);
    report_count("sectors moved by deleting the first of 4800 EKFS64 files", sectors_moved(many), "of 48",
                 sectors_moved(few), 1.1);
}

double rewrite_long_names(int count) {
    Rig rig(4300);
    mount_filled(rig, Kind::Fat16, {});
    for (int i = 0; i < count; ++i)
        require(put("Folder/A long name that many share " + std::to_string(i), ""));
    return bench::seconds([] { require(fs_flush()); });
}

// The directory is read and every chain followed once, so the time grows with the files and no faster.
double mount_files(Rig& rig, int count) {
    mount_filled(rig, Kind::Ekfs64, numbered_files(count, 1));
    return bench::seconds([&] { require(rig.remount()); });
}

void bench_mounting() {
    Rig rig(200'000);
    const double few = mount_files(rig, 2'000), many = mount_files(rig, 20'000);
    bench::report("mounting an EKFS64 volume of 20000 files", many, "of 2000", few, 15);
}

// The seconds of `work` on a volume of `count` files of `size` bytes, mounted afresh for every call.
double seconds_on_fresh_volume(int count, const std::function<void()>& work, size_t size = 1) {
    Rig rig(200'000);
    const Files files = numbered_files(count, size);
    const auto mount_afresh = [&] {
        mount_filled(rig, Kind::Ekfs64, files);
        return 0;
    };
    return bench::seconds(mount_afresh, [&](int) { work(); });
}

// In the order in which the volume was written, which is that of their names.
std::vector<std::string> names_of(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [path, content] : files) names.push_back(path);
    return names;
}

void delete_files(const std::vector<std::string>& names, size_t step = 1) {
    for (size_t i = 0; i < names.size(); i += step) require(fs_delete_file(names[i].c_str()));
}

// A delete touches one slot of the directory and the file's own links, however many files there are.
void bench_deleting() {
    const auto oldest_first = [](int count) {
        const std::vector<std::string> names = names_of(numbered_files(count, 1));
        return seconds_on_fresh_volume(count, [&] { delete_files(names); });
    };
    const auto newest_first = [](int count) {
        std::vector<std::string> names = names_of(numbered_files(count, 1));
        std::reverse(names.begin(), names.end());
        return seconds_on_fresh_volume(count, [&] { delete_files(names); });
    };
    const auto every_other_then_defragment = [](int count) {
        const std::vector<std::string> names = names_of(numbered_files(count, 1));
        return seconds_on_fresh_volume(count, [&] {
            delete_files(names, 2);
            require(storage_defragment_device(id_of()));
        });
    };
    bench::report("deleting 20000 EKFS64 files, oldest first", oldest_first(20'000), "2000",
                  oldest_first(2'000), 15);
    bench::report("deleting 20000 EKFS64 files, newest first", newest_first(20'000), "2000",
                  newest_first(2'000), 15);
    bench::report("deleting every other of 20000 EKFS64 files, then defragmenting",
                  every_other_then_defragment(20'000), "of 2000", every_other_then_defragment(2'000), 15);
}

// An overwrite claims a cluster and gives one back, wherever the volume's other files lie, so that n of them
// take time in proportion to n, however many files there are.
void bench_overwriting() {
    const auto overwrites = [](int count) {
        const std::string content(100, 'o');
        return seconds_on_fresh_volume(
            count,
            [&] {
                for (int i = 0; i < count; ++i) require(put("f0", content));
            },
            content.size());
    };
    bench::report("overwriting one of 20000 EKFS64 files of 100 bytes 20000 times", overwrites(20'000),
                  "2000 of 2000", overwrites(2'000), 15);
}

}  // namespace

int main() {
    bench_mounting();
    bench_deleting();
    bench_overwriting();
    bench_small_writes();
    bench_first_delete();
    for (const Kind kind : {Kind::Ekfs32, Kind::Ekfs64, Kind::Fat16, Kind::Fat32})
        bench_reading_everything(kind);
    bench::report("writing a FAT directory of 500 long names", rewrite_long_names(500), "50 names",
                  rewrite_long_names(50), 12);
}
