// device(action, ...): the user's storage toolbox. Storage does the work; this file has the words for it.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/splash.h"
#include "kernel/script/builtins/builtin.h"
#include "kernel/script/table.h"
#include "kernel/storage/device_actions.h"
#include "kernel/storage/mount.h"
#include "kernel/storage/space.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"
#include "runtime/base/digits.h"

namespace {

constexpr const char* kNoDevices = "no storage devices detected";
constexpr int32_t kNewRamDiskId = -1;

// An action's arguments, checked and converted.
struct Request {
    EsCall& call;
    int32_t id = 0;
    uint32_t numbers[2] = {};
    const char* text = nullptr;
    FilesystemKind filesystem = FilesystemKind::None;
    StorageTableKind table = StorageTableKind::Raw;

    uint32_t device() const { return static_cast<uint32_t>(id); }

    // Logs the confirmation and returns true to the script, or reports the failure.
    template <typename... Details>
    bool conclude(bool succeeded, const char* failure, const char* confirmation, Details... details) {
        if (!succeeded) return call.fail("%s", failure);
        console_logf(confirmation, id, details...);
        return call.give(es_make_bool(true));
    }
};

void describe_device(const StorageDevice& device, char* out, size_t size) {
    const char* filesystem = device.damaged    ? "damaged"
                             : device.extended ? "extended"
                                               : storage_fs_name(device.effective_kind());
    const char* table = storage_partition_table_name(device.table_kind);
    if (device.is_legacy_volume()) {
        snprintf(out, size, "%s %s", device.boot ? "boot volume" : "legacy volume", filesystem);
    } else if (device.is_partition()) {
        snprintf(out, size, "%s partition %d %s", table, device.partition_index, filesystem);
    } else if (device.table_kind != StorageTableKind::Raw) {
        snprintf(out, size, "whole disk %s table", table);
    } else {
        snprintf(out, size, "whole disk %s", filesystem);
    }
}

void log_device(const StorageDevice& device) {
    char flags[] = "    ";
    if (device.boot) flags[0] = '*';
    const bool is_bare_volume =
        device.table_kind == StorageTableKind::Raw && device.detected_kind != FilesystemKind::None;
    if (!device.is_whole_disk() || is_bare_volume) {
        flags[1] = device.has_mount_kind() ? 'M' : 'U';
        if (device.has_mount_kind()) flags[2] = storage_device_is_read_only(device) ? 'R' : 'W';
        if (device.id == gCurrentDeviceId) flags[3] = 'T';
    }

    char description[64];
    describe_device(device, description, sizeof description);
    DeviceDisplayName name;
    storage_format_device_name(device.name, nullptr, name);
    char size[kCompactBytesSize];
    format_compact_bytes(uint64_t{device.extent.sector_count} * kSectorBytes, size);
    console_logf("  %s %u: drive $%02X %s %s %s", flags, device.id, device.extent.drive, description, name,
                 size);
}

bool list_devices(Request& request) {
    if (!storage_scan_devices()) return request.call.fail("%s", kNoDevices);
    for (const StorageDevice& device : gStorageDevices) log_device(device);
    return request.call.give(es_make_count(gStorageDevices.size()));
}

bool build_offsets(EsValue& table, const StorageDevice& device, const StoragePartitionGeometry& geometry) {
    const struct {
        const char* key;
        uint32_t value;
    } numbers[] = {
        {"partitionIndex", static_cast<uint32_t>(device.partition_index)},
        {"startLba", geometry.start_lba},
        {"endLba", geometry.end_lba},
        {"sectorCount", geometry.sector_count},
        {"firstUsableLba", geometry.table.first_usable_lba},
        {"lastUsableLba", geometry.table.last_usable_lba},
        {"freeBeforeSectors", geometry.free_before},
        {"freeAfterSectors", geometry.free_after},
        {"minimumSectors", geometry.minimum_sectors},
        {"growthLimitSectors", geometry.growth_limit},
        {"outerFragmentationLimit", 0},
    };
    if (!es_make_table(table) || !es_table_set_uint32_field(table, "id", device.id) ||
        !es_table_set_uint32_field(table, "drive", device.extent.drive) ||
        !es_table_set_string_field(table, "table", storage_partition_table_name(device.table_kind))) {
        return false;
    }
    for (const auto& [key, value] : numbers) {
        if (!es_table_set_uint32_field(table, key, value)) return false;
    }
    return es_table_set_bool_field(table, "contiguousGrowthOnly", true);
}

bool show_offsets(Request& request) {
    EsCall& call = request.call;
    if (!storage_ensure_scanned()) return call.fail("%s", kNoDevices);
    const StorageDevice* device = storage_find_device_by_id(request.device());
    StoragePartitionGeometry geometry;
    if (!device || !storage_build_partition_geometry(*device, geometry)) {
        return call.fail("offsets expects a partition device id");
    }
    EsValue table;
    if (!build_offsets(table, *device, geometry)) return call.out_of_memory("building offsets");

    console_logf("OFFSETS %d start %u end %u sectors %u", request.id, geometry.start_lba, geometry.end_lba,
                 geometry.sector_count);
    console_logf("         free-before %u free-after %u min %u grow-limit %u", geometry.free_before,
                 geometry.free_after, geometry.minimum_sectors, geometry.growth_limit);
    return call.give(ek::move(table));
}

enum class SpaceFigure { Free, Size };

template <SpaceFigure figure>
bool show_space(Request& request) {
    constexpr bool kFree = figure == SpaceFigure::Free;
    uint64_t free_bytes, total_bytes;
    if (!storage_query_mounted_device_space_by_id(request.device(), &free_bytes, &total_bytes)) {
        return request.call.fail("%s expects a mounted partition", kFree ? "free" : "size");
    }
    char text[kCompactBytesSize];
    format_compact_bytes(kFree ? free_bytes : total_bytes, text);
    console_logf("%s %d %s", kFree ? "FREE" : "SIZE", request.id, text);
    return request.call.give_string(text);
}

// Takes one character of a name, or one escape. A backslash that begins no escape stands for itself.
char take_name_byte(const char*& text) {
    constexpr char kEscapes[] = "\"'\\trn";
    constexpr char kMeanings[] = "\"'\\\t\r\n";
    const char first = *text++;
    if (first != '\\' || *text == '\0') return first;

    if (const char* escape = strchr(kEscapes, *text)) {
        ++text;
        return kMeanings[escape - kEscapes];
    }
    if (tolower(text[0]) == 'x' && isxdigit(text[1]) && isxdigit(text[2])) {
        const int byte = ek::digit_from_char(text[1]) * 16 + ek::digit_from_char(text[2]);
        text += 3;
        return static_cast<char>(byte);
    }
    return first;
}

bool rename_device(Request& request) {
    DeviceName name = {};
    const char* text = request.text;
    for (size_t length = 0; *text != '\0'; ++length) {
        name[length] = take_name_byte(text);
        if (name[length] == '\0' || length == kDeviceNameLength) {
            return request.call.fail("rename expects a name of at most %u bytes",
                                     unsigned{kDeviceNameLength});
        }
    }
    DeviceDisplayName shown;
    storage_format_device_name(name, nullptr, shown);
    return request.conclude(storage_rename_device(request.device(), name),
                            "rename is only supported for EBPT tables and partitions", "RENAME %d %s", shown);
}

bool target_device(Request& request) {
    return request.conclude(storage_target_device_by_id(request.device()), "target failed", "TARGET %d");
}

bool mount_device(Request& request) {
    return request.conclude(storage_choose_mount_kind(request.device(), request.filesystem), "mount failed",
                            "MOUNT %d %s", storage_fs_name(request.filesystem));
}

bool unmount_device(Request& request) {
    return request.conclude(storage_unmount_device(request.device()), "unmount failed", "UNMOUNT %d");
}

bool wipe_device(Request& request) {
    return request.conclude(storage_wipe_device(request.device(), request.filesystem), "wipe failed",
                            "WIPE %d %s", storage_fs_name(request.filesystem));
}

bool create_table(Request& request) {
    return request.conclude(storage_create_table(request.device(), request.table), "table failed",
                            "TABLE %d %s", storage_partition_table_name(request.table));
}

// Gives the new device's id, since the confirmation names the disk it was asked of: scripts and users can go
// on with the disk that they made, whatever else is listed before it.
bool create_device(Request& request) {
    const auto [start, count] = request.numbers;
    uint32_t made = kNoDevice;
    const bool created = request.id == kNewRamDiskId
                             ? start == 0 && storage_create_ramdisk(count, &made)
                             : storage_create_partition(request.device(), start, count, &made);
    if (!request.conclude(created, "create failed", "CREATE %d %u %u", start, count)) return false;
    // A partition beyond the device table's room has no id.
    return made == kNoDevice || request.call.give(es_make_count(made));
}

bool move_partition(Request& request) {
    const uint32_t start = request.numbers[0];
    return request.conclude(storage_move_partition_by_id(request.device(), start), "move failed",
                            "MOVE %d %u", start);
}

bool defragment_device(Request& request) {
    return request.conclude(storage_defragment_device(request.device()), "defrag failed", "DEFRAG %d");
}

bool resize_partition(Request& request) {
    const uint32_t count = request.numbers[0];
    return request.conclude(storage_resize_partition(request.device(), count), "resize failed",
                            "RESIZE %d %u", count);
}

// What follows the action's name.
enum class Takes { Nothing, Id, IdAndText, IdAndFilesystem, IdAndTable, IdAndNumber, IdAndTwoNumbers };

struct Action {
    const char* name;
    Takes arguments;
    bool (*run)(Request&);
    const char* usage = nullptr;  // reported after the failed argument check's own message
};

constexpr const char* kDefragUsage = "defrag expects a whole-disk or partition device id";

constexpr Action kActions[] = {
    {"list", Takes::Nothing, list_devices},
    {"offsets", Takes::Id, show_offsets},
    {"target", Takes::Id, target_device},
    {"mount", Takes::IdAndFilesystem, mount_device, "mount expects device id and filesystem"},
    {"unmount", Takes::Id, unmount_device, "unmount expects device id"},
    {"free", Takes::Id, show_space<SpaceFigure::Free>, "free expects device id"},
    {"size", Takes::Id, show_space<SpaceFigure::Size>, "size expects device id"},
    {"rename", Takes::IdAndText, rename_device, "rename expects device id and name"},
    {"wipe", Takes::IdAndFilesystem, wipe_device, "wipe expects device id and filesystem"},
    {"table", Takes::IdAndTable, create_table, "table expects whole-disk device id and MBR or GPT"},
    {"create", Takes::IdAndTwoNumbers, create_device,
     "create expects whole-disk device id, offset LBA, and sector count"},
    {"move", Takes::IdAndNumber, move_partition, "move expects partition id and new start LBA"},
    {"defrag", Takes::Id, defragment_device, kDefragUsage},
    {"defragment", Takes::Id, defragment_device, kDefragUsage},
    {"resize", Takes::IdAndNumber, resize_partition, "resize expects partition id and new sector count"},
};

bool read_arguments(Request& request, Takes takes) {
    const EsCall& call = request.call;
    const auto read_id = [&](size_t argc) {
        return es_require_argc(call, argc) && es_expect_int_arg(call, 1, request.id);
    };
    const auto read_id_and_text = [&] { return read_id(3) && es_expect_string_arg(call, 2, request.text); };
    const auto read_number = [&](size_t which) {
        return es_expect_uint32_arg(call, 2 + which, request.numbers[which]);
    };

    switch (takes) {
        case Takes::Nothing: return es_require_argc(call, 1);
        case Takes::Id: return read_id(2);
        case Takes::IdAndText: return read_id_and_text();
        case Takes::IdAndFilesystem:
            return read_id_and_text() && storage_fs_type_from_text(request.text, &request.filesystem);
        case Takes::IdAndTable:
            return read_id_and_text() && storage_table_kind_from_text(request.text, &request.table);
        case Takes::IdAndNumber: return read_id(3) && read_number(0);
        case Takes::IdAndTwoNumbers: return read_id(4) && read_number(0) && read_number(1);
    }
    return false;
}

}  // namespace

bool es_builtin_device(EsCall& call) {
    const char* name;
    if (!es_expect_string_arg(call, 0, name)) return false;
    for (const Action& action : kActions) {
        if (!es_token_equals(name, action.name)) continue;
        Request request = {call};
        if (!read_arguments(request, action.arguments)) return action.usage && call.fail("%s", action.usage);
        if (!action.run(request)) return false;
        render_ui();
        return true;
    }
    return call.fail("unknown device action '%s'", name);
}
