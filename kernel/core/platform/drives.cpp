// Sector transfers through the firmware. All data passes through the bounce buffer, because a request can
// only name an address below 4 GiB.
#include "kernel/core/platform/internal.h"
#include "runtime/base/memory.h"
#include "runtime/ek/utility.h"

namespace {

// Turns a drive number and a byte range into sector requests to the firmware thunk. for_each_chunk
// checks the range against what find_drive reports, fills the thunk's command block and passes
// each piece to a step, which sends the request and moves the bytes between bounce buffer and
// caller. A read copies after its request, a write before it. The block and the bounce buffer
// serve every transfer, so one must end before the next begins.
struct Drive {
    uint32_t first_sector;  // in the thunk's numbering
    uint32_t sectors;       // 0 when there is no such drive
};

struct BounceBuffer {
    uint32_t address;
    uint32_t sectors;
};

Drive find_drive(uint8_t number) {
    const EfiPlatformContext* context = platform_efi_context();
    if (context == nullptr) return {};
    if (number == kPlatformBootDrive) return {context->boot_disk_first_sector, context->boot_disk_sectors};
    if (number == kPlatformSecondDrive) return {0, context->second_disk_sectors};
    return {};
}

BounceBuffer bounce_buffer(const EfiPlatformContext& context) {
    // The default holds 0x7000 / 512 = 56 sectors. The context's buffer must have room for at
    // least one, so `sectors` is never 0 and the loop in for_each_chunk advances.
    constexpr BounceBuffer kDefault = {0x10000, 0x7000 / kFirmwareSectorBytes};
    if (context.bounce_address == 0 || context.bounce_size < kFirmwareSectorBytes) return kDefault;
    return {context.bounce_address, context.bounce_size / kFirmwareSectorBytes};
}

// Cuts a transfer into requests that fit the bounce buffer. `step(bounce, offset, size)` is called with the
// request's arguments in place, to send it and copy its bytes.
template <typename Step>
bool for_each_chunk(uint8_t number, uint32_t first_sector, uint64_t count, Step step) {
    const Drive drive = find_drive(number);
    FirmwareThunkCommand* block = platform_efi_firmware_thunk_command();
    // An unknown drive or a missing context gives 0 sectors, so this comparison refuses both, and
    // the context can be dereferenced below.
    if (block == nullptr || first_sector >= drive.sectors) return false;
    if (count > uint64_t{drive.sectors - first_sector} * kFirmwareSectorBytes) return false;

    const BounceBuffer bounce = bounce_buffer(*platform_efi_context());
    for (uint64_t offset = 0; offset < count;) {
        const auto size =
            static_cast<uint32_t>(ek::min<uint64_t>(count - offset, bounce.sectors * kFirmwareSectorBytes));
        block->sector = uint64_t{drive.first_sector} + first_sector + offset / kFirmwareSectorBytes;
        block->buffer = bounce.address;
        // The firmware moves whole sectors: a last piece of 700 bytes asks for 1024.
        block->byte_count = (size + kFirmwareSectorBytes - 1) / kFirmwareSectorBytes * kFirmwareSectorBytes;
        if (block->sector > UINT32_MAX) return false;
        if (!step(physical_memory(bounce.address), static_cast<size_t>(offset), size)) return false;
        offset += size;
    }
    return true;
}

}  // namespace

bool ek_platform_query_drive_capacity(uint8_t drive, uint32_t* sectors) {
    const uint32_t capacity = find_drive(drive).sectors;
    if (sectors == nullptr || capacity == 0) return false;
    *sectors = capacity;
    return true;
}

bool ek_platform_read_drive_bytes(uint8_t drive, uint32_t first_sector, void* buffer, uint64_t count) {
    if (count == 0) return true;
    if (buffer == nullptr) return false;
    return for_each_chunk(drive, first_sector, count, [&](const uint8_t* bounce, size_t offset, size_t size) {
        if (!platform_efi_firmware_did(FirmwareRequest::ReadSectors)) return false;
        // Copies `size`, not the rounded byte count, so the caller's buffer may end inside a
        // sector.
        memcpy(static_cast<uint8_t*>(buffer) + offset, bounce, size);
        return true;
    });
}

bool ek_platform_write_drive_bytes(uint8_t drive, uint32_t first_sector, const void* data, uint64_t count) {
    // Unlike a read, a write of nothing fails.
    if (data == nullptr || count == 0 || count % kFirmwareSectorBytes != 0) return false;
    const bool written =
        for_each_chunk(drive, first_sector, count, [&](uint8_t* bounce, size_t offset, size_t size) {
            memcpy(bounce, static_cast<const uint8_t*>(data) + offset, size);
            return platform_efi_firmware_did(FirmwareRequest::WriteSectors);
        });
    // On failure, earlier pieces may already be on the disk, unflushed.
    return written && platform_efi_firmware_did(FirmwareRequest::Flush);
}
