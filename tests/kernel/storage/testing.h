// What the storage tests share beyond the rig.
#pragma once

#include <gmock/gmock.h>

#include "kernel/storage/ekfs/format.h"
#include "tests/kernel/storage/rig.h"

inline void PrintTo(FilesystemKind kind, std::ostream* out) {
    *out << storage_fs_name(kind);
}

namespace storage_test {

struct VolumeCase {
    Kind kind;
    uint32_t sectors;  // about the fewest that the kind takes
};

constexpr VolumeCase kEveryKind[] = {
    {Kind::Ekfs32, 1500}, {Kind::Ekfs64, 1500}, {Kind::Fat12, 1500},
    {Kind::Fat16, 4300},  {Kind::Fat32, 66700},
};

// Names the first difference instead of printing whole files.
inline testing::AssertionResult holds(const Files& expected, const Files& actual = all_files()) {
    for (const auto& [path, content] : expected) {
        if (!actual.contains(path)) return testing::AssertionFailure() << path << " is missing";
        if (actual.at(path) != content) return testing::AssertionFailure() << path << " has changed";
    }
    for (const auto& [path, content] : actual) {
        if (!expected.contains(path)) return testing::AssertionFailure() << path << " should not be there";
    }
    return testing::AssertionSuccess();
}

// Empties an EKFS directory slot as every writer does, whole, leaving a gap in the directory.
inline void empty_slot(Disk& disk, uint32_t sector, size_t offset = 0) {
    std::memset(disk.at(sector, offset), 0, kEkfsSlotBytes);
}

// An EBPT table named "Old table" with one entry for each {start, count, type}.
inline void write_ebpt(Disk& disk, std::initializer_list<std::array<uint32_t, 3>> entries) {
    disk.set_text(65, 0, "EBPT");
    disk.set<uint16_t>(65, 4, 1);
    disk.set<uint16_t>(65, 6, static_cast<uint16_t>(entries.size()));
    disk.set_text(65, 8, "Old table");
    size_t offset = 32;
    for (const auto& entry : entries) {
        disk.set(65, offset, 1);
        disk.set<std::array<uint32_t, 3>>(65, offset + 4, entry);
        offset += 32;
    }
    gStorageScanValid = false;
}

}  // namespace storage_test
