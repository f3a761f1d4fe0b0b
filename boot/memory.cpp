// Takes the kernel's memory from the firmware.
//
// The firmware stays alive and goes on allocating, so the kernel may only be given what has been claimed.
#include "boot/firmware.h"
#include "boot/stage.h"

namespace boot {
namespace {

constexpr uint32_t kSharedTablesPage = 0x6000;    // the runtime state and the program API table
constexpr uint64_t kSmallestHeapRange = 1 << 20;  // crumbs would only fill up the range tables
constexpr size_t kMemoryMapBytes = 64 << 10;

// What the firmware keeps for itself. It comes in pieces, because a small machine has no long free run.
struct FirmwareReserve {
    struct Piece : Scratch {
        Piece() : Scratch(4 << 20) {}
    };
    Piece pieces[8];
};

bool is_ram(efi::MemoryType type) {
    return type != efi::MemoryType::Reserved && type != efi::MemoryType::Unusable &&
           type <= efi::MemoryType::AcpiNvs;
}

void claim_heap_range(EfiPlatformContext& context, uint64_t start, uint64_t end) {
    if (start < kApplicationMemoryEnd) start = kApplicationMemoryEnd;
    if (!kIs64Bit && end > UINT32_MAX) end = UINT32_MAX - (efi::kPageBytes - 1);
    if (end < start + kSmallestHeapRange || context.range64_count == EfiPlatformContext::kMaxRanges64) return;
    if (!claim_memory(start, end)) return;

    context.range64_bases[context.range64_count] = start;
    context.range64_sizes[context.range64_count++] = end - start;
    if (end <= UINT32_MAX && context.range_count < EfiPlatformContext::kMaxRanges32) {
        context.range_bases[context.range_count] = static_cast<uint32_t>(start);
        context.range_sizes[context.range_count++] = static_cast<uint32_t>(end - start);
    }
}

}  // namespace

void claim_fixed_memory() {
    if (!claim_memory(kSharedTablesPage, kSharedTablesPage + efi::kPageBytes)) {
        fail("the firmware refuses the memory for the system tables", "at 0x6000");
    }
    if (!claim_memory(kApplicationMemoryStart, kApplicationMemoryEnd)) {
        fail("the firmware refuses the memory for programs", "0x180000 to 0x300000");
    }
}

void claim_heap(EfiPlatformContext& context) {
    // Held while everything else is taken, and then given back.
    const FirmwareReserve reserve;

    const Scratch map(kMemoryMapBytes);
    size_t size = map.size(), key, stride;
    uint32_t version;
    if (services().get_memory_map(&size, map.data(), &key, &stride, &version) != efi::kSuccess) {
        fail("the firmware gives no memory map");
    }

    context.ranges64_magic = EfiPlatformContext::kRanges64Magic;
    for (size_t offset = 0; offset + stride <= size; offset += stride) {
        const auto& region = *reinterpret_cast<const efi::MemoryDescriptor*>(map.data() + offset);
        const uint64_t bytes = region.pages * efi::kPageBytes;
        if (is_ram(region.type)) context.detected_memory += bytes;
        if (region.type == efi::MemoryType::Conventional) {
            claim_heap_range(context, region.start, region.start + bytes);
        }
    }
    if (context.range_count == 0) fail("the machine has too little memory");
}

}  // namespace boot
