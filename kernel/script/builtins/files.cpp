// Builtins that handle whole files of the mounted volume.
#include "kernel/core/display/console_log.h"
#include "kernel/core/display/keys.h"
#include "kernel/core/display/screen.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/text.h"
#include "kernel/storage/mount.h"

namespace {

bool is_plain_text(ek::string_view content) {
    for (char byte : content) {
        if (!is_printable_ascii(static_cast<uint8_t>(byte)) && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    }
    return true;
}

bool es_require_mounted_copy_device(const EsCall& call, uint32_t id, const char* role) {
    if (!storage_ensure_scanned()) return call.fail("no storage devices detected");
    const StorageDevice* device = storage_find_device_by_id(id);
    if (!device) return call.fail("%s device not found", role);
    return device->has_mount_kind() || call.fail("%s device is not mounted", role);
}

// One run of `copy`. The steps return false either with `problem_` set or after reporting an error
// themselves.
class FileCopy {
public:
    explicit FileCopy(const EsCall& call) : call_(call) {}

    bool run() {
        const char *source, *target;
        if (!es_expect_string_arg(call_, 0, source) || !es_expect_string_arg(call_, 1, target) ||
            !read_device_ids())
            return false;

        const bool is_copied = visit(source_id_, "source", "source target failed") && read(source) &&
                               visit(target_id_, "target", "target failed") && write(target);
        if (!visit_.come_back()) {
            if (is_copied) return call_.fail("copy completed but restoring previous target failed");
            return call_.fail("%s and restoring previous target failed", problem_ ? problem_ : "copy failed");
        }
        return is_copied || (problem_ && call_.fail("%s", problem_));
    }

private:
    static constexpr uint32_t kMountedVolume = 0;  // no device has this id

    bool read_device_ids() {
        if (call_.argc() == 2) return true;
        bool are_valid;
        if (call_.argc() == 4) {
            int32_t source, target;
            if (!es_expect_int_arg(call_, 2, source) || !es_expect_int_arg(call_, 3, target)) return false;
            source_id_ = static_cast<uint32_t>(source);
            target_id_ = static_cast<uint32_t>(target);
            are_valid = source > 0 && target > 0;
        } else {
            const EsValue& ids = call_.args[2];
            if (!ids.is_array() || ids.array().items.size() != 2)
                return call_.fail("copy expects [source device, target device]");
            are_valid = es_try_parse_uint32_value(ids.array().items[0], source_id_) && source_id_ != 0 &&
                        es_try_parse_uint32_value(ids.array().items[1], target_id_) && target_id_ != 0;
        }
        return are_valid || call_.fail("copy device ids must be positive numbers");
    }

    bool visit(uint32_t id, const char* role, const char* failure) {
        if (id == kMountedVolume) return true;
        return es_require_mounted_copy_device(call_, id, role) && (visit_.switch_to(id) || give_up(failure));
    }

    // Takes a copy, because the bytes belong to a volume that may be gone before they are written.
    bool read(const char* path) {
        const uint8_t* data;
        uint64_t size;
        if (!fs_read_file(path, &data, &size)) return give_up("source file not found");
        return es_make_raw_copy(content_, data, static_cast<size_t>(size)) ||
               give_up("out of memory while copying file");
    }

    bool write(const char* path) {
        return fs_write_file(path, content_.c_str(), content_.text().size()) || give_up("copy failed");
    }

    bool give_up(const char* problem) {
        problem_ = problem;
        return false;
    }

    const EsCall& call_;
    uint32_t source_id_ = kMountedVolume;
    uint32_t target_id_ = kMountedVolume;
    DeviceVisit visit_;
    EsValue content_;
    const char* problem_ = nullptr;
};

}  // namespace

bool es_builtin_dir(EsCall& call) {
    if (call.argc() > 1) return call.fail("dir expects zero or one argument");
    const char* wanted = "";
    if (call.argc() == 1 && !es_expect_string_arg(call, 0, wanted)) return false;
    PathBuffer prefix;
    const bool names_files = normalize_path(wanted, prefix);

    size_t count = 0;
    for (const FileEntry& file : gFilesystem.files) {
        if (!names_files || !ek::string_view(file.path).starts_with(prefix)) continue;
        if (file.is_directory()) {
            console_logf("%s/ <dir>", file.path);
        } else {
            console_logf("%s (%u bytes)", file.path, file.size);
        }
        ++count;
    }
    render_ui();
    return call.give(es_make_count(count));
}

bool es_builtin_read(EsCall& call) {
    if (call.argc() == 0) return call.fail("%s expects a path or address", call.name);
    if (uint32_t address; es_try_parse_uint32_value(call.args[0], address))
        return es_read_memory(call, address);

    const char* path;
    if (!es_require_argc(call, 1) || !es_expect_string_arg(call, 0, path)) return false;
    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(path, &data, &size)) return call.fail("file not found");
    const ek::string_view content(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    if (is_plain_text(content)) return call.give_string(content);
    return es_make_raw_copy(call.result, data, content.size()) || call.out_of_memory("reading");
}

bool es_builtin_write(EsCall& call) {
    if (call.argc() < 2) return call.fail("%s expects path,text or address,value", call.name);
    if (uint32_t address; es_try_parse_uint32_value(call.args[0], address))
        return es_write_memory(call, address);

    const char* path;
    if (!es_expect_string_arg(call, 0, path)) return false;
    EsValue content = call.args[1];
    if (call.argc() > 2 || !(content.is_raw() || content.is_string())) {
        EsStringBuilder text;
        text.append_joined_text(call.args.subspan(1));
        if (!text.take(content)) return call.out_of_memory("building text");
    }
    return fs_write_file(path, content.c_str(), content.text().size()) ? call.give(es_make_bool(true))
                                                                       : call.fail("write failed");
}

bool es_builtin_copy(EsCall& call) {
    if (call.argc() < 2 || call.argc() > 4) {
        return call.fail(
            "copy expects source,target[, [source device, target device] or source device,target device]");
    }
    return FileCopy(call).run() && call.give(es_make_bool(true));
}

bool es_builtin_delete(EsCall& call) {
    const char* path;
    if (!es_require_argc(call, 1) || !es_expect_string_arg(call, 0, path)) return false;
    if (fs_delete_file(path)) return call.give(es_make_bool(true));
    return call.fail(fs_is_occupied_folder(path) ? "delete failed: the folder is not empty"
                                                 : "delete failed");
}
