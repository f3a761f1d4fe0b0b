// Storage meets damaged disks. The input is either the beginning of a disk or, when shorter than a sector, a
// recipe for a damaged volume: a sound volume of a few files, whose table links and directory fields it then
// rewrites.
//
// Every volume that mounts is read, changed and mounted again. Each file that read before must still read the
// same afterwards, unless it was changed on purpose: a damaged volume may refuse to mount or to change, but a
// change must never land in a file that it does not name.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kernel/storage/clusters.h"
#include "kernel/storage/ekfs/format.h"
#include "kernel/storage/fat/format.h"
#include "tests/kernel/storage/rig.h"

using namespace storage_test;

namespace {

constexpr uint32_t kDiskSectors = 4400;    // enough for FAT16
constexpr uint32_t kFat32Sectors = 66700;  // on the second disk, which raw inputs leave empty

void require(bool condition, const char* problem, const std::string& path = "") {
    if (condition) return;
    std::fprintf(stderr, "%s %s\n", problem, path.c_str());
    __builtin_trap();
}

Files readable_files() {
    Files files;
    for (const FileEntry& entry : gFilesystem.files) {
        if (!entry.is_directory()) {
            if (const auto content = get(entry.path)) files[entry.path] = *content;
        }
    }
    return files;
}

void require_files(const Files& expected, const char* when) {
    for (const auto& [path, content] : expected) require(get(path) == content, when, path);
}

// Deletes the first file, writes a new one, replaces the last and rewrites the volume. Every other file that
// read before must read the same afterwards, in memory and once mounted again.
void change_mounted_volume() {
    const uint32_t id = gCurrentDeviceId;
    Files expected = readable_files();
    for (FileEntry& entry : gFilesystem.files) {
        entry.data = ByteBuffer();  // damaged entries can all claim the whole disk
        entry.loaded = false;
    }
    fs_free_bytes();

    std::vector<std::string> paths;
    for (const FileEntry& entry : gFilesystem.files) paths.emplace_back(entry.path);
    const std::string written = "Some folder/new", content(700, 'x');
    if (!paths.empty() && fs_delete_file(paths.front().c_str())) expected.erase(paths.front());
    if (put(written, content)) expected[written] = content;
    if (paths.size() > 1 && put(paths.back(), "changed")) expected[paths.back()] = "changed";
    fs_flush();

    require_files(expected, "changed in memory:");
    fs_release_files();
    require(mount(id), "no longer mounts");
    require_files(expected, "changed on the disk:");
}

void change_disk() {
    storage_scan_devices();
    for (uint32_t id = 1; id <= gStorageDevices.size(); ++id) {
        StoragePartitionGeometry geometry;
        static_cast<void>(storage_build_partition_geometry(gStorageDevices[id - 1], geometry));
        if (mount(id)) change_mounted_volume();
    }
    storage_defragment_device(1);
}

// A recipe: the shape, the number of files, a size and flags for each file, then three bytes for each edit.
// Read byte by byte, with zeros once it is used up.
class Recipe {
public:
    Recipe(const uint8_t* data, size_t size) : data_(data), end_(data + size) {}
    bool empty() const { return data_ == end_; }
    uint8_t next() { return empty() ? 0 : *data_++; }

private:
    const uint8_t* data_;
    const uint8_t* end_;
};

struct Shape {
    Kind kind;
    uint8_t drive;
    uint32_t sectors;
};

constexpr Shape kShapes[] = {
    {Kind::Ekfs32, kBootDrive, kDiskSectors},   {Kind::Ekfs64, kBootDrive, kDiskSectors},
    {Kind::Fat12, kBootDrive, kDiskSectors},    {Kind::Fat16, kBootDrive, kDiskSectors},
    {Kind::Fat32, kSecondDrive, kFat32Sectors},
};

// Where the sound volume keeps its records, found before any damage.
class Layout {
public:
    Layout(Disk& disk, const std::vector<std::string>& names)
        : disk_(disk), volume_(gFilesystem), tables_(gFilesystem) {
        for (uint32_t cluster = kFirstCluster; volume_.has_cluster(cluster); ++cluster) {
            if (cluster_link(volume_, cluster) != kFreeCluster) last_used_ = cluster;
        }
        const uint64_t end = volume_.cluster_sector(last_used_ + 1) * kSectorBytes;
        for (const std::string& name : names) records_.push_back(find_record(name, end));
        directory_ = is_fat(volume_.kind) ? find_record("d", end) : nullptr;
    }

    void apply(Recipe& recipe) {
        const uint8_t what = recipe.next(), which = recipe.next(), value = recipe.next();
        uint8_t* record = records_[which % records_.size()];
        switch (what % 4) {
            case 0: return tables_.set_link(disk_, kFirstCluster + which % (last_used_ + 2), link(value));
            case 1: return set_first_cluster(record, link(value));
            case 2: return set_size(record, value * 257u);
            default:
                if (volume_.kind == Kind::Ekfs64) {
                    // Both fields, or the superblock alone refuses the volume.
                    const uint32_t entries = value % 64;
                    ek::store_le(disk_.at(0, offsetof(Ekfs64Superblock, directory_bytes)),
                                 entries * kEkfsSlotBytes);
                    ek::store_le(disk_.at(0, offsetof(Ekfs64Superblock, entry_count)), entries);
                } else {
                    set_first_cluster(directory_, link(value));
                }
        }
    }

private:
    // A record of a sound volume: an EKFS slot begins with the path, a FAT record with the short name.
    uint8_t* find_record(const std::string& name, uint64_t end) const {
        const bool fat = is_fat(volume_.kind);
        std::string key = name + '\0';
        if (fat) {
            key = name.substr(name.rfind('/') + 1);
            for (char& c : key) c = static_cast<char>(toupper(c));
            key.resize(11, ' ');
        }
        const size_t step = fat ? kFatRecordBytes : kEkfsSlotBytes;
        for (uint64_t offset = 0; offset + step <= end; offset += step) {
            if (std::memcmp(disk_.at(0, offset), key.data(), key.size()) == 0) return disk_.at(0, offset);
        }
        return nullptr;
    }

    // Links into the files, and the values that no sound chain has.
    uint32_t link(uint8_t value) const {
        const uint32_t outside = kFirstCluster + volume_.cluster_count;
        const uint32_t special[] = {kFreeCluster, end_of_chain(volume_.kind),    1, outside,
                                    outside - 1,  end_of_chain(volume_.kind) - 8};
        if (value < std::size(special)) return special[value];
        return kFirstCluster + (value - std::size(special)) % (last_used_ + 1);
    }

    void set_first_cluster(uint8_t* record, uint32_t cluster) {
        if (!record) return;
        if (!is_fat(volume_.kind))
            return ek::store_le(record + offsetof(EkfsDirectoryEntry, first_cluster), cluster);
        ek::store_le(record + offsetof(FatRecord, first_cluster_high), static_cast<uint16_t>(cluster >> 16));
        ek::store_le(record + offsetof(FatRecord, first_cluster_low), static_cast<uint16_t>(cluster));
    }

    void set_size(uint8_t* record, uint32_t size) {
        const size_t offset =
            is_fat(volume_.kind) ? offsetof(FatRecord, size) : offsetof(EkfsDirectoryEntry, size);
        if (record) ek::store_le(record + offset, size);
    }

    Disk& disk_;
    const FilesystemState& volume_;
    const TableCopies tables_;
    uint32_t last_used_ = kFirstCluster;
    std::vector<uint8_t*> records_;
    uint8_t* directory_;
};

void damage_volume(Rig& rig, Recipe& recipe) {
    const Shape& shape = kShapes[recipe.next() % std::size(kShapes)];
    Files files;
    std::vector<std::string> names;
    for (int count = 1 + recipe.next() % 6; count > 0; --count) {
        const uint8_t size = recipe.next(), flags = recipe.next();
        names.push_back((flags & 1 ? "d/fz" : "fz") + std::to_string(names.size()));
        files[names.back()] = noise(size * 131u, flags);
    }
    Disk& disk = shape.drive == kBootDrive ? rig.disk : rig.second;
    if (!make_volume({shape.drive, 0, shape.sectors}, shape.kind, files) || !rig.remount(0, shape.drive) ||
        !load_fat_cache(gFilesystem)) {
        return;
    }
    Layout layout(disk, names);
    while (!recipe.empty()) layout.apply(recipe);
    if (!rig.remount(0, shape.drive)) return;

    change_mounted_volume();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig& rig = *new Rig(kDiskSectors, kFat32Sectors);
    rig.disk.clear();
    rig.second.clear();
    const bool is_recipe = size < kSectorBytes;
    if (!is_recipe) std::copy_n(data, std::min(size, rig.disk.bytes().size()), rig.disk.bytes().data());
    rig.restart();
    if (is_recipe) {
        Recipe recipe(data, size);
        damage_volume(rig, recipe);
    } else {
        change_disk();
    }
    return 0;
}
