// kelmora-image: makes the disk image, and moves files into and out of its boot volume.
//
// Every sector is written by the kernel's own storage code, running on a simulated PC.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "kernel/core/display/splash.h"
#include "kernel/storage/hooks.h"
#include "kernel/storage/partition/editor.h"
#include "kernel/storage/space.h"
#include "tests/host/boot_volume.h"

namespace {

using Arguments = std::span<char*>;

constexpr char kUsage[] =
    "usage: kelmora-image create IMAGE FILE... -- FILE...   files of the EFI partition, then of the boot "
    "volume\n"
    "       kelmora-image put IMAGE FILE...                 copies files into the boot volume\n"
    "       kelmora-image get IMAGE NAME                    writes one of its files to standard output\n"
    "       kelmora-image list IMAGE\n"
    "A FILE is a path, which is stored under its last component, or NAME=PATH.\n";

constexpr uint32_t kSectorsPerMib = (1 << 20) / kSectorBytes;
constexpr uint32_t kDiskSectors = 128 * kSectorsPerMib;  // the end is left free for the user's partitions
constexpr DriveExtent kEfiPartition = {kPlatformBootDrive, 1 * kSectorsPerMib, 31 * kSectorsPerMib};
constexpr DriveExtent kBootVolume = {kPlatformBootDrive, 32 * kSectorsPerMib, 64 * kSectorsPerMib};

constexpr char kEfiTitle[] = "the EFI partition";
constexpr char kBootTitle[] = "the boot volume";

constexpr Guid kEfiSystemType = {
    {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B}};

void require(bool condition, const std::string& problem) {
    if (condition) return;
    std::fprintf(stderr, "kelmora-image: %s\n", problem.c_str());
    std::exit(EXIT_FAILURE);
}

// A volume being written, and what the user calls it: "the boot volume".
struct Target {
    FilesystemState& volume;
    const char* title;
};

// The reason, as the guides give it, why a file could not be stored.
std::string refusal(const Target& target, WriteResult result) {
    const std::string title = target.title;
    switch (result) {
        case WriteResult::ReadOnlyVolume:
            return title + (target.volume.is_damaged() ? " is damaged, and held read-only" : " is read-only");
        case WriteResult::NameTooLong:
            return "the name is longer than " + std::to_string(kMaxPathLength) + " characters";
        case WriteResult::NoName: return "the name is empty";
        case WriteResult::ForbiddenCharacter:
            return "the name has a character that " + title + " cannot hold";
        case WriteResult::FolderThere: return "a folder has that name";
        case WriteResult::ReadOnlyFile: return "the file there is read-only";
        case WriteResult::NoRoom: {
            char room[kCompactBytesSize];
            format_compact_bytes(volume_free_bytes(target.volume), room);
            return "no room on " + title + ", which has " + room + " free";
        }
        case WriteResult::TooManyFiles: return title + " holds no more files";
        case WriteResult::DamagedFile:
            return "a damaged file on " + title + " must be deleted or replaced first";
        case WriteResult::Failed:
        case WriteResult::Written: break;
    }
    return "the image could not be written";
}

void store_files(const Target& target, Arguments files) {
    for (const std::string file : files) {
        const size_t equals = std::filesystem::exists(file) ? std::string::npos : file.find('=');
        const bool named = equals != std::string::npos;
        const std::filesystem::path path = named ? file.substr(equals + 1) : file;
        const std::string name = named ? file.substr(0, equals) : path.filename().string();
        const auto refuse_unless = [&](bool stored, WriteResult result) {
            require(stored, "cannot store " + name + ": " + refusal(target, result));
        };

        std::ifstream input(path, std::ios::binary);
        require(input && !std::filesystem::is_directory(path), "cannot read " + path.string());
        // The content is read into the simulated machine's memory, and one larger than that would halt it.
        // A file larger than the whole volume cannot be stored anyway, so it is refused unread.
        std::error_code unsized;
        const uintmax_t size = std::filesystem::file_size(path, unsized);
        refuse_unless(unsized || size <= uint64_t{target.volume.total_sectors} * kSectorBytes,
                      WriteResult::NoRoom);
        const std::string content(std::istreambuf_iterator<char>(input), {});
        const WriteResult result =
            volume_write_file(target.volume, name.c_str(), content.data(), content.size());
        refuse_unless(result == WriteResult::Written, result);
    }
}

void write_partition_table() {
    PartitionEditor editor;
    require(storage_write_new_table(kPlatformBootDrive, kDiskSectors, StorageTableKind::Gpt) &&
                editor.open(kPlatformBootDrive, kDiskSectors) &&
                editor.add(kEfiPartition.start_lba, kEfiPartition.sector_count, kEfiSystemType, "EFI") &&
                editor.add(kBootVolume.start_lba, kBootVolume.sector_count, kGptBasicDataType, "Kelmora") &&
                editor.commit(),
            "cannot write the partition table");
}

void write_volume(const DriveExtent& extent, FilesystemKind kind, const char* title, Arguments files) {
    FilesystemState volume;
    require(volume_format(volume, extent, kind) && volume_flush(volume) == WriteOutcome::Done,
            std::string("cannot format ") + storage_fs_name(kind));
    store_files({volume, title}, files);
}

void create(const char* path, Arguments files) {
    require(std::ofstream(path).good(), std::string("cannot create ") + path);
    std::filesystem::resize_file(path, uint64_t{kDiskSectors} * kSectorBytes);
    const host::DiskFile disk(path);
    const host::SimulatedPc pc({.screen_width = 0, .boot_disk = disk.bytes()});

    size_t divider = 0;
    while (divider < files.size() && std::string_view(files[divider]) != "--") ++divider;
    write_partition_table();
    write_volume(kEfiPartition, FilesystemKind::Fat16, kEfiTitle, files.first(divider));
    write_volume(kBootVolume, FilesystemKind::Ekfs64, kBootTitle,
                 files.subspan(std::min(divider + 1, files.size())));
}

void print_file(FilesystemState& volume, const char* name) {
    const size_t index = volume_find_file(volume, name);
    require(index != kNoFile && fs_ensure_file_data_loaded(volume, volume.files[index]),
            std::string("cannot read ") + name);
    const FileEntry& file = volume.files[index];
    require(file.size == 0 ||
                (std::fwrite(file.data.data(), file.size, 1, stdout) == 1 && std::fflush(stdout) == 0),
            "cannot write the output");
}

template <typename Action>
void with_boot_volume(const char* path, Action action) {
    const host::DiskFile disk(path);
    require(!disk.bytes().empty(), std::string(path) + " cannot be opened, or a machine is using it");
    const DriveExtent extent = host::find_boot_volume(disk.bytes());
    const host::SimulatedPc pc({.screen_width = 0, .boot_disk = disk.bytes()});
    FilesystemState volume;
    require(
        extent.sector_count != 0 && volume_open(volume, extent, storage_detect_volume_filesystem(extent), 0),
        std::string(path) + " has no readable boot volume");
    action(volume);
}

}  // namespace

// A fixed seed makes the same files give the same image.
uint32_t storage_fresh_identifier() {
    static std::mt19937 generator(0x4B454C4D);
    return generator();
}

void storage_volume_mounted() {}

int main(int argc, char** argv) {
    const std::string_view command = argc >= 3 ? argv[1] : "";
    const Arguments rest = Arguments(argv, argc).subspan(std::min(argc, 3));
    if (command == "create") {
        create(argv[2], rest);
    } else if (command == "put") {
        with_boot_volume(argv[2], [&](FilesystemState& volume) { store_files({volume, kBootTitle}, rest); });
    } else if (command == "get" && rest.size() == 1) {
        with_boot_volume(argv[2], [&](FilesystemState& volume) { print_file(volume, rest[0]); });
    } else if (command == "list" && rest.empty()) {
        with_boot_volume(argv[2], [](FilesystemState& volume) {
            for (const FileEntry& file : volume.files) std::printf("%10u %s\n", file.size, file.path);
        });
    } else {
        std::fputs(kUsage, stderr);
        return 2;
    }
}
