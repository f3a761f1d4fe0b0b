// The `hardware` builtin. Each report is both logged and returned as a table.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/screen.h"
#include "kernel/core/display/splash.h"
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/processor.h"
#include "kernel/script/table.h"
#include "kernel/storage/devices.h"
#include "kernel/storage/space.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/digits.h"
#include "runtime/base/runtime_state.h"

namespace {

struct ByteCount {
    explicit ByteCount(uint64_t bytes) { format_compact_bytes(bytes, text); }
    char text[kCompactBytesSize];
};

// `snprintf` writes no leading zeros, and behind a high half the low one needs them.
struct WideAddress {
    explicit WideAddress(uint64_t address) {
        const auto high = static_cast<uint32_t>(address >> 32);
        snprintf(text, sizeof text, "%08X%s", high,
                 ek::Digits::upper_hex(address & UINT32_MAX, high ? 8 : 1).c_str());
    }
    char text[20];
};

bool start_info(EsValue& info, bool is_available) {
    return es_make_table(info) && es_table_set_bool_field(info, "available", is_available);
}

void log_memory_handoff(const RuntimeState& state) {
    console_logf("RAM handoff    32:%u 64:%u map:%u", state.range32_count, state.range64_count,
                 state.map_entry_count);
    if (state.map_entry_count != 0) {
        const MemoryMapEntry& first = state.map_entries[0];
        console_logf("RAM first map  %08X -> %s %s", first.window_address, WideAddress(first.target).text,
                     ByteCount(first.window_size).text);
    }
    if (state.ranges64_magic == RuntimeState::kRanges64Magic && state.range64_count != 0) {
        console_logf("RAM handoff64  %s", ByteCount(state.ranges64_total_bytes).text);
        console_logf("RAM first64    %s %s", WideAddress(state.ranges64[0].base).text,
                     ByteCount(state.ranges64[0].size).text);
    }
}

bool report_ram(EsCall& call) {
    const uint64_t heap_bytes = ek_platform_heap_total_bytes64();
    const uint64_t detected_bytes = gRuntimeState ? gRuntimeState->detected_memory_bytes : 0;
    const uint64_t unmapped_bytes = detected_bytes > heap_bytes ? detected_bytes - heap_bytes : 0;
    const ByteCount initialized(heap_bytes), detected(detected_bytes), unmapped(unmapped_bytes);
    const ByteCount unused(ek_platform_heap_free_bytes64());

    console_logf("RAM initialized %s", initialized.text);
    console_logf("RAM detected    %s", detected.text);
    if (unmapped_bytes != 0) console_logf("RAM unmapped    %s", unmapped.text);
    console_logf("RAM free        %s", unused.text);
    if (gRuntimeState) log_memory_handoff(*gRuntimeState);

    EsValue& info = call.result;
    const bool is_built = start_info(info, true) &&
                          es_table_set_string_field(info, "initialized", initialized.text) &&
                          es_table_set_string_field(info, "detected", detected.text) &&
                          es_table_set_string_field(info, "unmapped", unmapped.text) &&
                          es_table_set_string_field(info, "free", unused.text);
    return is_built || call.out_of_memory("building RAM info");
}

bool report_cpu(EsCall& call) {
    const ProcessorName name = cpu_name();
    console_logf("CPU %s", name.text);
    return (start_info(call.result, ek_platform_cpuid_available()) &&
            es_table_set_string_field(call.result, "name", name.text)) ||
           call.out_of_memory("building CPU info");
}

bool report_cache(EsCall& call) {
    static constexpr struct {
        const char* label;
        const char* key;
    } kCaches[kCacheSlots] = {
        {"L1 data       ", "l1Data"},    {"L1 instruction", "l1Instruction"},
        {"L1 unified    ", "l1Unified"}, {"L2            ", "l2"},
        {"L3            ", "l3"},        {"L4            ", "l4"},
    };

    uint32_t sizes[kCacheSlots] = {};
    const bool is_available = cpu_cache_sizes(sizes);
    if (!is_available) console_log("CACHE unavailable");
    bool is_built = start_info(call.result, is_available);
    for (size_t slot = 0; slot < kCacheSlots; ++slot) {
        if (sizes[slot] == 0) continue;
        const ByteCount size(sizes[slot]);
        console_logf("CACHE %s %s", kCaches[slot].label, size.text);
        is_built = is_built && es_table_set_string_field(call.result, kCaches[slot].key, size.text);
    }
    return is_built || call.out_of_memory("building cache info");
}

bool report_disk(EsCall& call) {
    if (!storage_ensure_scanned()) return call.fail("no storage devices detected");
    if (gCurrentDeviceId == kNoDevice) return call.fail("no target partition selected");
    const StorageDevice* found = storage_find_device_by_id(gCurrentDeviceId);
    if (!found || !found->has_mount_kind()) return call.fail("target partition is not mounted");
    const StorageDevice device = *found;
    uint64_t free_bytes, total_bytes;
    if (!storage_query_mounted_device_space_by_id(device.id, &free_bytes, &total_bytes)) {
        return call.fail("target partition capacity unavailable");
    }

    DeviceDisplayName name;
    storage_format_device_name(device.name, device.is_partition() ? "partition" : "volume", name);
    const char* filesystem = storage_fs_name(device.mount_kind);
    const ByteCount size(total_bytes), unused(free_bytes);
    console_logf("DISK target %d %s %s", static_cast<int32_t>(device.id), filesystem, name);
    console_logf("DISK size   %s", size.text);
    console_logf("DISK free   %s", unused.text);

    EsValue& info = call.result;
    const bool is_built = start_info(info, true) && es_table_set_uint32_field(info, "id", device.id) &&
                          es_table_set_uint32_field(info, "drive", device.extent.drive) &&
                          es_table_set_string_field(info, "filesystem", filesystem) &&
                          es_table_set_string_field(info, "name", name) &&
                          es_table_set_string_field(info, "size", size.text) &&
                          es_table_set_string_field(info, "free", unused.text);
    return is_built || call.out_of_memory("building disk info");
}

struct Report {
    const char* topic;
    EsBuiltinBody* run;
};

constexpr Report kReports[] = {
    {"ram", report_ram}, {"cpu", report_cpu}, {"cache", report_cache}, {"disk", report_disk}};

}  // namespace

bool es_builtin_hardware(EsCall& call) {
    const char* topic;
    if (!es_require_argc(call, 1) || !es_expect_string_arg(call, 0, topic)) return false;
    for (const Report& report : kReports) {
        if (!es_token_equals(topic, report.topic)) continue;
        if (!report.run(call)) return false;
        render_ui();
        return true;
    }
    return call.fail("hardware expects \"ram\", \"cpu\", \"cache\", or \"disk\"");
}
