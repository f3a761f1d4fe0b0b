// The small part of the UEFI interface that the boot stage uses.
//
// The boot stage is compiled for a Windows target, whose calling convention and record layout are the
// firmware's own. Table entries that are never called are left as untyped pointers.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace efi {

using Status = size_t;
using Handle = void*;
using Event = void*;

constexpr Status kSuccess = 0;
constexpr size_t kPageBytes = 4096;

struct Guid {
    uint32_t a;
    uint16_t b, c;
    uint8_t d[8];
};

struct TableHeader {
    uint64_t signature;
    uint32_t revision, size, crc32, reserved;
};

// The firmware's numbers follow from the order here, with Conventional as 7, so an entry cannot be
// moved or left out. A memory map may also hold values larger than AcpiNvs.
enum class MemoryType : uint32_t {
    Reserved,
    LoaderCode,
    LoaderData,
    BootServicesCode,
    BootServicesData,
    RuntimeServicesCode,
    RuntimeServicesData,
    Conventional,
    Unusable,
    AcpiReclaim,
    AcpiNvs,
};

// With AtOrBelow and Exactly, the address given to allocate_pages is an input as well: the highest
// address allowed, or the very start of the pages.
enum class Placement : uint32_t { Anywhere, AtOrBelow, Exactly };
enum class HandleSearch : uint32_t { All, ByNotify, ByProtocol };

// A memory map is walked by the stride that get_memory_map returns, not by sizeof, because the
// firmware may use longer descriptors.
struct MemoryDescriptor {
    MemoryType type;
    uint64_t start;
    uint64_t virtual_start;
    uint64_t pages;
    uint64_t attributes;
};
static_assert(offsetof(MemoryDescriptor, start) == 8);

// An entry is found by its position alone, so an untyped array must span exactly as many pointers
// as the services it stands for.
struct BootServices {
    TableHeader header;
    void* task_priority[2];
    Status (*allocate_pages)(Placement, MemoryType, size_t pages, uint64_t* address);
    Status (*free_pages)(uint64_t address, size_t pages);
    // `size` goes in as the room in `map` and comes out as the bytes used, or needed if the room
    // was too small.
    Status (*get_memory_map)(size_t* size, void* map, size_t* key, size_t* stride, uint32_t* version);
    Status (*allocate_pool)(MemoryType, size_t size, void** block);
    Status (*free_pool)(void* block);
    void* create_event_and_set_timer[2];
    Status (*wait_for_event)(size_t count, Event* events, size_t* index);
    void* other_event_services[3];
    void* protocol_installation[3];
    Status (*handle_protocol)(Handle, const Guid*, void** protocol);
    void* handle_and_table_services[5];
    void* load_and_start_image[2];
    Status (*exit)(Handle image, Status, size_t data_size, char16_t* data);
    void* unload_exit_and_count[3];
    Status (*stall)(size_t microseconds);
    Status (*set_watchdog_timer)(size_t seconds, uint64_t code, size_t data_size, char16_t* data);
    Status (*connect_controller)(Handle, Handle* drivers, void* remaining_path, bool recursive);
    void* disconnect_and_open_services[5];
    Status (*locate_handle_buffer)(HandleSearch, const Guid*, void* key, size_t* count, Handle** handles);
    Status (*locate_protocol)(const Guid*, void* registration, void** protocol);
    void* multiple_protocol_installation[2];
    Status (*calculate_crc32)(const void* data, size_t size, uint32_t* crc);
};
// 40 pointers precede the last entry: with the 24-byte header and 8-byte pointers it lies at
// offset 344. A miscounted array above shifts it and stops the build here.
static_assert(offsetof(BootServices, calculate_crc32) == sizeof(TableHeader) + 40 * sizeof(void*));

struct InputKey {
    uint16_t special;  // for keys that type no character
    char16_t character;
};

struct TextInput {
    void* reset;
    // Does not wait: with no key pending it returns an error, so key_waiting is waited on first.
    Status (*read_key_stroke)(TextInput*, InputKey*);
    Event key_waiting;
};

struct TextOutput {
    void* reset;
    Status (*output_string)(TextOutput*, const char16_t*);
    void* mode_and_position_services[6];
    Status (*enable_cursor)(TextOutput*, bool);
};

struct SystemTable {
    TableHeader header;
    char16_t* vendor;
    uint32_t revision;
    Handle input_handle;
    TextInput* input;
    Handle output_handle;
    TextOutput* output;
    Handle error_handle;
    TextOutput* error;
    void* runtime_services;
    BootServices* boot_services;
};

// Only the leading fields are declared, which is enough because the firmware owns the record and
// it is reached through a pointer.
struct LoadedImage {
    static constexpr Guid kGuid = {0x5B1B31A1, 0x9562, 0x11D2, {0x8E, 0x3F, 0, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

    uint32_t revision;
    Handle parent;
    SystemTable* system;
    Handle device;
};

// The head of one node. A path is a run of nodes that closes with an end node.
struct __attribute__((packed)) DevicePath {
    static constexpr Guid kGuid = {0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
    static constexpr uint8_t kEndType = 0x7F;

    uint8_t type;
    uint8_t subtype;
    // Counts the whole node, its 4-byte head included, so adding it to the node's address gives
    // the next node.
    uint16_t length;
};

// Packed, since a node starts wherever the previous one ended and may be misaligned. The cast to
// this type is valid only after type and subtype match. The firmware's node goes on after
// block_count, so it is stepped over by its length, not by sizeof.
struct __attribute__((packed)) PartitionNode {
    static constexpr uint8_t kType = 4;
    static constexpr uint8_t kSubtype = 1;

    DevicePath head;
    uint32_t number;
    uint64_t first_block;
    uint64_t block_count;
};

struct BlockMedia {
    uint32_t id;
    bool removable, present, is_partition, read_only, write_caching;
    uint32_t block_bytes;
    uint32_t alignment;
    // Inclusive: a disk of 1000 blocks has 999 here.
    uint64_t last_block;
};
static_assert(offsetof(BlockMedia, last_block) == 24);

struct BlockIo {
    static constexpr Guid kGuid = {0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

    uint64_t revision;
    BlockMedia* media;
    void* reset;
    // `size` is in bytes and must be a multiple of block_bytes. `media_id` must equal the current
    // media->id, so that a transfer meant for a replaced medium fails.
    Status (*read_blocks)(BlockIo*, uint32_t media_id, uint64_t block, size_t size, void* buffer);
    Status (*write_blocks)(BlockIo*, uint32_t media_id, uint64_t block, size_t size, void* buffer);
    Status (*flush_blocks)(BlockIo*);
};

struct File {
    static constexpr uint64_t kModeRead = 1;
    // Given to set_position, it moves to the end of the file, where get_position then tells the
    // file's size.
    static constexpr uint64_t kEndPosition = UINT64_MAX;

    uint64_t revision;
    Status (*open)(File*, File** opened, const char16_t* name, uint64_t mode, uint64_t attributes);
    Status (*close)(File*);
    void* remove;
    Status (*read)(File*, size_t* size, void* buffer);
    void* write;
    Status (*get_position)(File*, uint64_t*);
    Status (*set_position)(File*, uint64_t);
};

struct FileSystem {
    static constexpr Guid kGuid = {0x964E5B22, 0x6459, 0x11D2, {0x8E, 0x39, 0, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

    uint64_t revision;
    Status (*open_volume)(FileSystem*, File** root);
};

enum class PixelFormat : uint32_t { Rgb, Bgr, Masks, NoFramebuffer };

struct PixelMasks {
    uint32_t red, green, blue, reserved;
};

struct GraphicsModeInfo {
    uint32_t version;
    uint32_t width, height;
    PixelFormat format;
    PixelMasks masks;
    // May exceed width, so rows are stepped by this: pixel (x, y) has the index y * pixels_per_row
    // + x.
    uint32_t pixels_per_row;
};

struct GraphicsMode {
    uint32_t mode_count, mode;
    GraphicsModeInfo* info;
    size_t info_size;
    uint64_t framebuffer;
    size_t framebuffer_size;
};

struct GraphicsOutput {
    static constexpr Guid kGuid = {
        0x9042A9DE, 0x23DC, 0x4A38, {0x96, 0xFB, 0x7A, 0xDE, 0xD0, 0x80, 0x51, 0x6A}};

    void* services[3];
    GraphicsMode* mode;
};

}  // namespace efi
