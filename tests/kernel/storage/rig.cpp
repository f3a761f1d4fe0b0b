// The storage test rig, which also stands in for the floors above storage.
#include "tests/kernel/storage/rig.h"

#include <sys/mman.h>
#include <unistd.h>

#include "kernel/core/platform/platform.h"
#include "kernel/storage/clusters.h"
#include "kernel/storage/hooks.h"

namespace storage_test {
namespace {

// These globals outlive a Rig, so both its destructor and restart clear them. Otherwise one test
// would start with the devices and RAM disks of the one before.
void forget_storage_state() {
    fs_release_files();
    gStorageDevices = DeviceList();
    gStorageScanValid = false;
    for (StorageRamDisk& ram_disk : gStorageRamDisks) ram_disk = StorageRamDisk();
}

// Steps a linear congruential generator in place, relying on unsigned arithmetic to wrap at 32
// bits. The low bits of such a generator repeat quickly, the lowest simply alternating, so noise
// takes the top byte.
uint32_t advance(uint32_t& state) {
    return state = state * 1664525 + 1013904223;
}

}  // namespace

// Nothing in the rig resets this, neither a restart nor a new Rig.
int gMountCount = 0;

Disk::Disk(uint32_t sectors) : file_(memfd_create("disk", 0)) {
    const size_t size = size_t{sectors} * kSectorBytes;
    // A Rig without a second disk gets here with size 0, which mmap would refuse. The span stays
    // empty, and the destructor then skips munmap.
    if (size == 0) return;
    if (ftruncate(file_, static_cast<off_t>(size)) != 0) std::abort();
    // The mapping must be shared: a private one would keep writes from programs that open the disk
    // by its path, and clear could not punch holes in the file.
    bytes_ = {static_cast<uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0)), size};
}

Disk::~Disk() {
    if (!bytes_.empty()) munmap(bytes_.data(), bytes_.size());
    close(file_);
}

void Disk::clear() {
    // Drops the pages from the file itself, so the disk reads as zeros again and takes up no
    // memory.
    madvise(bytes_.data(), bytes_.size(), MADV_REMOVE);
}

std::string Disk::path() const {
    // Names this process by number because "self" would mean the child process that opens the
    // path. It works only as long as the Disk exists.
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(file_);
}

Rig::~Rig() {
    forget_storage_state();
}

// Disk contents survive, since the new PC is given the same bytes. Faults are mended before it is
// built, while the log and the traffic counts run on.
void Rig::restart(host::PcOptions options) {
    forget_storage_state();
    mend_drive();
    options.screen_width = 0;
    options.boot_disk = disk.bytes();
    options.second_disk = second.bytes();
    if (one_sector_a_request) {
        // With a buffer of one sector, a longer transfer is split into requests of one sector
        // each, so a numbered fault can hit the middle of it.
        options.edit_context = [](EfiPlatformContext& context) { context.bounce_size = kSectorBytes; };
    }
    pc_.emplace(options);
    pc_->on_request = [this](const FirmwareThunkCommand& command) { return admit(command); };
    pc_->on_log_line = [this](std::string_view line) { (log += line) += '\n'; };
}

bool Rig::remount(int32_t partition, uint8_t drive) {
    restart();
    return mount(id_of(partition, drive));
}

// A count of 2 lets two requests through and fails the third; 0 fails the very next one.
void Rig::fail_after(size_t count, bool for_good) {
    requests_until_fault_ = count;
    fails_for_good_ = for_good;
    has_failed = false;
}

void Rig::fail_requests(std::set<size_t> numbers) {
    mend_drive();
    failing_requests_ = std::move(numbers);
    requests_since_faults_were_set_ = 0;
    has_failed = false;
}

bool Rig::admit(const FirmwareThunkCommand& command) {
    // Every request advances the number, failed ones too. Erasing a number as it comes up makes
    // its fault fire once, and an empty set tells met_every_fault that all have fired.
    if (failing_requests_.erase(requests_since_faults_were_set_++) != 0) {
        has_failed = true;
        return false;
    }
    // An unset optional does not equal 0, so without fail_after this is skipped. A lasting fault
    // leaves the value at 0 and so stops all later requests too.
    if (requests_until_fault_ == 0) {
        has_failed = true;
        if (!fails_for_good_) mend_drive();
        return false;
    }
    if (requests_until_fault_) --*requests_until_fault_;

    if (command.command == FirmwareRequest::ReadSectors) {
        ++traffic.reads;
        traffic.sectors_read += command.byte_count / kSectorBytes;
    } else if (command.command == FirmwareRequest::WriteSectors) {
        ++traffic.writes;
        traffic.sectors_written += command.byte_count / kSectorBytes;
    }
    return true;
}

uint32_t id_of(int32_t partition, uint8_t drive) {
    storage_ensure_scanned();
    for (const StorageDevice& device : gStorageDevices) {
        if (device.extent.drive == drive && device.partition_index == partition) return device.id;
    }
    return 0;
}

StorageDevice& device_at(int32_t partition, uint8_t drive) {
    // Shared by all lookups that find nothing, so a test reads default values instead of following
    // a null pointer.
    static StorageDevice missing;
    StorageDevice* device = storage_find_device_by_id(id_of(partition, drive));
    return device ? *device : missing;
}

bool mount(uint32_t id) {
    const StorageDevice* device = storage_scan_for_device(id);
    return device && storage_choose_mount_kind(id, device->detected_kind) && storage_target_device_by_id(id);
}

bool make_volume(const DriveExtent& extent, Kind kind, const Files& files) {
    // Works on a volume of its own, so whatever is mounted in gFilesystem stays as it is. Storage
    // does not learn of these writes, hence the scan is marked stale at the end.
    FilesystemState volume;
    bool made = volume_format(volume, extent, kind) && volume_flush(volume) == WriteOutcome::Done;
    for (const auto& [path, content] : files) {
        made = made && volume_write_file(volume, path.c_str(), content.data(), content.size()) ==
                           WriteResult::Written;
    }
    gStorageScanValid = false;
    return made;
}

bool make_table(Table kind, std::initializer_list<std::pair<uint32_t, uint32_t>> partitions, uint8_t drive) {
    bool made = storage_create_table(id_of(0, drive), kind);
    for (const auto& [start, count] : partitions) {
        made = made && storage_create_partition(id_of(0, drive), start, count);
    }
    return made;
}

bool put(const std::string& path, const std::string& content) {
    return fs_write_file(path.c_str(), content.data(), content.size());
}

std::optional<std::string> get(const std::string& path) {
    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(path.c_str(), &data, &size)) return std::nullopt;
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

Files all_files() {
    Files files;
    for (const FileEntry& entry : gFilesystem.files) {
        // An unreadable file stays in the result with a marker, so that holds reports it as
        // changed and not as missing.
        if (!entry.is_directory()) files[entry.path] = get(entry.path).value_or("<unreadable>");
    }
    return files;
}

std::vector<std::string> file_listing() {
    std::vector<std::string> paths;
    for (const FileEntry& entry : gFilesystem.files) paths.push_back(entry.path);
    return paths;
}

std::string noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(advance(seed) >> 24);
    return bytes;
}

TableCopies::TableCopies(const FilesystemState& volume)
    : kind_(volume.kind), first_sector_(volume.ekfs.fat_start) {
    if (is_fat(kind_)) {
        // Counts from the start of the volume but is used as a disk sector by set_link, so a FAT
        // volume has to start at sector 0. EKFS keeps the defaults and has a single copy.
        first_sector_ = volume.fat.reserved_sectors;
        count_ = volume.fat.fat_count;
        sectors_each_ = volume.fat.sectors_per_fat;
    }
}

void TableCopies::set_link(Disk& disk, uint32_t cluster, uint32_t link) const {
    for (uint32_t copy = 0; copy < count_; ++copy) {
        fat_entry_set(disk.at(first_sector_ + copy * sectors_each_), kind_, cluster, link);
    }
}

}  // namespace storage_test

// As in the kernel, so that each restart numbers its disks anew.
uint32_t storage_fresh_identifier() {
    return platform_fresh_number();
}

void storage_volume_mounted() {
    ++storage_test::gMountCount;
}
