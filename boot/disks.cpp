// Finds the boot disk, the boot volume on it and a second disk, and moves their sectors.
//
// A thunk request names no drive, so both disks share one run of sector numbers: first the second disk,
// if there is one, and then the boot disk.
#include "boot/firmware.h"
#include "boot/stage.h"
#include "kernel/storage/ekfs/magic.h"

namespace boot {
namespace {

struct Disk {
    efi::BlockIo* io;
    uint32_t first_sector;  // in the shared numbering
    uint32_t sectors;
    bool unflushed;
};

Disk gBootDisk, gSecondDisk;
Disk* const kDisks[] = {&gBootDisk, &gSecondDisk};

// What follows the disk's own path in the device's path; null if the device is not on that disk.
const efi::DevicePath* path_below(efi::Handle disk, efi::Handle device) {
    const auto* disk_node = protocol_of<const efi::DevicePath>(disk);
    const auto* device_node = protocol_of<const efi::DevicePath>(device);
    if (disk_node == nullptr || device_node == nullptr) return nullptr;
    while (disk_node->type != efi::DevicePath::kEndType) {
        const auto* ours = reinterpret_cast<const uint8_t*>(disk_node);
        const auto* theirs = reinterpret_cast<const uint8_t*>(device_node);
        for (size_t left = disk_node->length; left > 0; --left) {
            if (*ours++ != *theirs++) return nullptr;
        }
        disk_node = reinterpret_cast<const efi::DevicePath*>(ours);
        device_node = reinterpret_cast<const efi::DevicePath*>(theirs);
    }
    return device_node;
}

const efi::PartitionNode* partition_of(efi::Handle disk, efi::Handle device) {
    const efi::DevicePath* node = path_below(disk, device);
    if (node == nullptr || node->type != efi::PartitionNode::kType ||
        node->subtype != efi::PartitionNode::kSubtype) {
        return nullptr;
    }
    return reinterpret_cast<const efi::PartitionNode*>(node);
}

bool is_usable_disk(const efi::BlockMedia& media) {
    return media.present && !media.is_partition && media.block_bytes == kFirmwareSectorBytes;
}

efi::Handle find_boot_disk(const Handles& devices) {
    for (efi::Handle device : devices) {
        if (is_usable_disk(*protocol_of<efi::BlockIo>(device)->media) &&
            path_below(device, boot_partition())) {
            return device;
        }
    }
    fail("the boot disk cannot be opened", "it must have 512-byte sectors");
}

bool starts_an_ekfs_volume(uint64_t sector) {
    const Scratch buffer(kFirmwareSectorBytes);
    efi::BlockIo* io = gBootDisk.io;
    return io->read_blocks(io, io->media->id, sector, buffer.size(), buffer.data()) == efi::kSuccess &&
           has_ekfs_magic(buffer.data());
}

// The EKFS partition with the lowest number.
const efi::PartitionNode& find_boot_volume(const Handles& devices, efi::Handle disk) {
    const efi::PartitionNode* found = nullptr;
    for (efi::Handle device : devices) {
        const efi::PartitionNode* partition = partition_of(disk, device);
        if (partition == nullptr || partition->first_block + partition->block_count > gBootDisk.sectors)
            continue;
        if (found != nullptr && found->number < partition->number) continue;
        if (starts_an_ekfs_volume(partition->first_block)) found = partition;
    }
    if (found == nullptr) fail("the boot volume is missing", "no EKFS partition on the boot disk");
    return *found;
}

// A disk is offered whole or not at all: cut short, it would get its backup GPT in the wrong place.
Disk find_second_disk(const Handles& devices) {
    for (efi::Handle device : devices) {
        efi::BlockIo* io = protocol_of<efi::BlockIo>(device);
        if (io != gBootDisk.io && is_usable_disk(*io->media) &&
            io->media->last_block < UINT32_MAX - gBootDisk.sectors) {
            return {io, 0, static_cast<uint32_t>(io->media->last_block + 1), false};
        }
    }
    return {};
}

}  // namespace

void open_disks(EfiPlatformContext& context) {
    const Handles devices(&efi::BlockIo::kGuid);
    const efi::Handle disk = find_boot_disk(devices);
    gBootDisk.io = protocol_of<efi::BlockIo>(disk);
    const efi::BlockMedia& media = *gBootDisk.io->media;
    gBootDisk.sectors =
        media.last_block < UINT32_MAX ? static_cast<uint32_t>(media.last_block + 1) : UINT32_MAX;
    gSecondDisk = find_second_disk(devices);
    gBootDisk.first_sector = gSecondDisk.sectors;

    const efi::PartitionNode& volume = find_boot_volume(devices, disk);
    context.boot_disk_sectors = gBootDisk.sectors;
    context.boot_disk_first_sector = gBootDisk.first_sector;
    context.second_disk_sectors = gSecondDisk.sectors;
    context.boot_volume_start = static_cast<uint32_t>(volume.first_block);
    context.boot_volume_sectors = static_cast<uint32_t>(volume.block_count);
    context.boot_volume_flags = media.read_only ? EfiPlatformContext::kVolumeReadOnly : 0;
}

bool transfer_sectors(const FirmwareThunkCommand& request) {
    Disk& disk = request.sector < gSecondDisk.sectors ? gSecondDisk : gBootDisk;
    const bool writing = request.command == FirmwareRequest::WriteSectors;
    disk.unflushed |= writing;
    const auto transfer = writing ? disk.io->write_blocks : disk.io->read_blocks;
    return transfer(disk.io, disk.io->media->id, request.sector - disk.first_sector, request.byte_count,
                    at(request.buffer)) == efi::kSuccess;
}

bool flush_disks() {
    bool flushed = true;
    for (Disk* disk : kDisks) {
        if (disk->unflushed && disk->io->flush_blocks(disk->io) != efi::kSuccess) flushed = false;
        disk->unflushed = false;
    }
    return flushed;
}

}  // namespace boot
