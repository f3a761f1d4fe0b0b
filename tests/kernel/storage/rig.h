// Storage on a simulated PC, with drives that can count their work and fail on demand.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/storage/device_actions.h"
#include "kernel/storage/mount.h"
#include "tests/host/simulated_pc.h"

namespace storage_test {

using Files = std::map<std::string, std::string>;
using Kind = FilesystemKind;
using Table = StorageTableKind;

constexpr uint8_t kBootDrive = 0x80;
constexpr uint8_t kSecondDrive = 0x81;

// A sparse disk that other programs can open by path.
class Disk {
public:
    explicit Disk(uint32_t sectors);
    ~Disk();
    Disk(const Disk&) = delete;

    std::span<uint8_t> bytes() const { return bytes_; }
    std::string path() const;
    uint8_t* at(uint32_t sector, size_t offset = 0) const { return &bytes_[size_t{sector} * 512 + offset]; }

    template <typename T = uint32_t>
    T get(uint32_t sector, size_t offset) const {
        return ek::load_le<T>(at(sector, offset));
    }
    template <typename T = uint32_t>
    void set(uint32_t sector, size_t offset, std::type_identity_t<T> value) {
        ek::store_le(at(sector, offset), value);
    }
    void set_text(uint32_t sector, size_t offset, std::string_view text) {
        std::memcpy(at(sector, offset), text.data(), text.size());
    }

    void clear();
    std::string snapshot() const { return {bytes_.begin(), bytes_.end()}; }
    void restore(const std::string& snapshot) { set_text(0, 0, snapshot); }

private:
    int file_;
    std::span<uint8_t> bytes_;
};

struct Traffic {
    size_t reads = 0, sectors_read = 0;
    size_t writes = 0, sectors_written = 0;
};

class Rig {
public:
    explicit Rig(uint32_t sectors, uint32_t second_sectors = 0) : disk(sectors), second(second_sectors) {
        restart();
    }
    ~Rig();

    // Forgets all that storage holds in memory, as a power cycle would, and mends the drive.
    void restart(host::PcOptions options = {});

    // Restarts, then mounts whatever is on the device.
    bool remount(int32_t partition = 0, uint8_t drive = kBootDrive);

    // Lets `count` more requests through and fails the next one, or all that follow.
    void fail_after(size_t count, bool for_good = false);
    // Fails each of these requests once, counted from the next one as 0, and lets every other through.
    void fail_requests(std::set<size_t> numbers);
    // Whether every request that fail_requests named has come, and failed.
    bool met_every_fault() const { return failing_requests_.empty(); }
    void mend_drive() {
        requests_until_fault_.reset();
        failing_requests_.clear();
    }

    Disk disk, second;
    bool one_sector_a_request = false;  // so that faults also cut transfers short; takes a restart
    bool has_failed = false;
    Traffic traffic;
    std::string log;

private:
    bool admit(const FirmwareThunkCommand& command);

    std::optional<host::SimulatedPc> pc_;
    std::optional<size_t> requests_until_fault_;
    bool fails_for_good_ = false;
    std::set<size_t> failing_requests_;
    size_t requests_since_faults_were_set_ = 0;
};

// How often storage has announced a mount.
extern int gMountCount;

// The id of a partition, or of the disk itself; 0 when it is not listed.
uint32_t id_of(int32_t partition = 0, uint8_t drive = kBootDrive);
StorageDevice& device_at(int32_t partition = 0, uint8_t drive = kBootDrive);

bool mount(uint32_t id);
// Makes a volume of any kind, EKFS64 too, without mounting it.
bool make_volume(const DriveExtent& extent, Kind kind, const Files& files = {});
bool make_table(Table kind, std::initializer_list<std::pair<uint32_t, uint32_t>> partitions,
                uint8_t drive = kBootDrive);

bool put(const std::string& path, const std::string& content);
std::optional<std::string> get(const std::string& path);
Files all_files();
// The paths of the mounted volume, in the order of its file table.
std::vector<std::string> file_listing();

// Bytes that differ from place to place and from seed to seed.
std::string noise(size_t size, uint32_t seed);

// Where a volume keeps the copies of its allocation table, taken while it is sound, so that a test can damage
// every copy alike.
class TableCopies {
public:
    explicit TableCopies(const FilesystemState& volume);

    void set_link(Disk& disk, uint32_t cluster, uint32_t link) const;

private:
    Kind kind_;
    uint32_t first_sector_;
    uint32_t count_ = 1;
    uint32_t sectors_each_ = 0;
};

}  // namespace storage_test
