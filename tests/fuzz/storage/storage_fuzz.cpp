// The input is the beginning of a disk. Scan it, mount every volume, read every file, and then change what
// can be changed.
#include <algorithm>

#include "tests/kernel/storage/rig.h"

using namespace storage_test;

namespace {

constexpr uint32_t kDiskSectors = 4400;  // enough for FAT16

void exercise_volume() {
    for (FileEntry& entry : gFilesystem.files) {
        static_cast<void>(fs_ensure_file_data_loaded(gFilesystem, entry));
        entry.data = ByteBuffer();  // damaged entries can all claim the whole disk
        entry.loaded = false;
    }
    fs_free_bytes();
    if (gFilesystem.files.size() != 0) fs_delete_file(std::string(gFilesystem.files[0].path).c_str());
    put("Some folder/new", std::string(700, 'x'));
    fs_flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig& rig = *new Rig(kDiskSectors);
    rig.disk.clear();
    std::copy_n(data, std::min(size, rig.disk.bytes().size()), rig.disk.bytes().data());
    rig.restart();

    storage_scan_devices();
    for (uint32_t id = 1; id <= gStorageDevices.size(); ++id) {
        StoragePartitionGeometry geometry;
        static_cast<void>(storage_build_partition_geometry(gStorageDevices[id - 1], geometry));
        if (mount(id)) exercise_volume();
    }
    storage_defragment_device(1);
    return 0;
}
