// File handles. A handle reads from a copy taken when it was opened and collects what is written, which
// becomes the whole file when it is closed.
//
// Scripts hold only a handle's id, and ids are never used twice. So closing can free everything: an id that
// was given out and is not open is a closed handle.
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/io_handle.h"
#include "kernel/script/literals.h"
#include "kernel/storage/filesystem.h"

namespace {

constexpr ek::string_view kHandleKey = "__io_handle";

struct EsIoHandle {
    uint32_t id = 0;
    EsValue path;
    EsValue content;  // raw bytes, or nil when there is nothing to read
    size_t position = 0;
    bool is_writable = false;
    bool only_updates = false;  // opened with "+" but neither "w" nor "a"
    ek::shared_string written;
};

enum class Opening { Done, Refused, OutOfMemory };

constinit ek::vector<EsIoHandle> gEsIoHandleRegistry;
constinit uint32_t gEsNextIoHandleId = 1;

uint32_t id_of(const EsValue& handle) {
    return static_cast<uint32_t>(handle.as_int());
}

bool has_handle_argument(const EsCall& call) {
    return call.argc() >= 1 && call.args[0].is_pointer();
}

// Null once the handle is closed.
EsIoHandle* es_io_handle_from_value(const EsValue& value) {
    for (EsIoHandle& handle : gEsIoHandleRegistry) {
        if (handle.id == id_of(value)) return &handle;
    }
    return nullptr;
}

Opening open_file(EsIoHandle& handle, ek::string_view mode) {
    // Else a handle for writing would fail only when it is closed.
    if (PathBuffer normalized; !normalize_path(handle.path.c_str(), normalized)) return Opening::Refused;

    const bool appends = mode.contains('a');
    handle.only_updates = mode.contains('+') && !appends && !mode.contains('w');
    handle.is_writable = mode.contains('w') || appends || mode.contains('+');
    const bool is_readable = mode.contains('r') || mode.contains('+') || !handle.is_writable;
    if (!is_readable && !appends) return Opening::Done;

    const uint8_t* data;
    uint64_t size;
    if (!fs_read_file(handle.path.c_str(), &data, &size)) {
        // Taking an unreadable file for a missing one would let `close` replace it.
        return handle.is_writable && fs_find_file(handle.path.c_str()) == kNoFile ? Opening::Done
                                                                                  : Opening::Refused;
    }
    EsValue content;
    if (!es_make_raw_copy(content, data, static_cast<size_t>(size))) return Opening::OutOfMemory;
    if (appends) handle.written = content.bytes();
    if (is_readable) handle.content = content;
    return Opening::Done;
}

ek::string_view without_quotes(ek::string_view text) {
    if (!text.starts_with('"') && !text.starts_with('\'')) return text;
    const char quote = text.front();
    text.remove_prefix(1);
    if (text.ends_with(quote)) text.remove_suffix(1);
    return text;
}

// There are no processes: the only commands are "echo" and "printf", and both just give back their argument.
Opening open_pipe(EsIoHandle& handle, ek::string_view mode) {
    const ek::string_view command = ek::trimmed(handle.path.text());
    const ek::string_view word = command.starts_with("printf") ? "printf" : "echo";
    if (mode.contains('w') || mode.contains('a') || !command.starts_with(word)) return Opening::Refused;

    const ek::string_view argument = without_quotes(ek::trimmed(command.substr(word.size())));
    EsStringBuilder output;
    for (size_t i = 0; i < argument.size(); ++i) {
        const bool is_escape = argument[i] == '\\' && i + 1 < argument.size();
        output.append(is_escape ? es_unescape(argument[++i]) : argument[i]);
    }
    return output.take(handle.content) ? Opening::Done : Opening::OutOfMemory;
}

bool es_make_io_handle_table(EsValue& out, EsIoHandle handle) {
    handle.id = gEsNextIoHandleId;
    if (handle.id == UINT32_MAX || !es_make_table(out) ||
        !es_table_set_uint32_field(out, kHandleKey, handle.id))
        return false;
    if (!gEsIoHandleRegistry.try_push_back(ek::move(handle))) return false;
    ++gEsNextIoHandleId;
    return true;
}

bool es_builtin_io_open_handle(EsCall& call, Opening (*open)(EsIoHandle&, ek::string_view mode)) {
    if (call.argc() > 2 || !call.has_string(0)) return call.fail("%s expects path[, mode]", call.name);
    const char* mode = "r";
    if (call.argc() == 2 && !es_expect_string_arg(call, 1, mode)) return false;

    EsIoHandle handle;
    handle.path = call.args[0];
    const Opening opening = open(handle, mode);
    if (opening == Opening::Refused) return true;
    return (opening == Opening::Done && es_make_io_handle_table(call.result, ek::move(handle))) ||
           call.out_of_memory("opening handle");
}

bool write_back(const EsIoHandle& handle) {
    if (!handle.is_writable) return true;
    if (handle.only_updates && handle.written.empty() && fs_find_file(handle.path.c_str()) != kNoFile)
        return true;
    return fs_write_file(handle.path.c_str(), handle.written.data(), handle.written.size());
}

}  // namespace

const EsValue* es_io_method_receiver(EsTable& table, const EsValue& key) {
    if (gEsNextIoHandleId == 1 || !key.is_string()) return nullptr;
    if (key.text() != "read" && key.text() != "write" && key.text() != "close") return nullptr;
    const EsValue* handle = table.find(EsKey(kHandleKey));
    return handle && handle->is_pointer() && id_of(*handle) != 0 && id_of(*handle) < gEsNextIoHandleId
               ? handle
               : nullptr;
}

bool es_builtin_io_open(EsCall& call) {
    return es_builtin_io_open_handle(call, open_file);
}

bool es_builtin_io_popen(EsCall& call) {
    return es_builtin_io_open_handle(call, open_pipe);
}

bool es_builtin_io_handle_read(EsCall& call) {
    if (!has_handle_argument(call)) return call.fail("%s expects a file handle", call.name);
    EsIoHandle* handle = es_io_handle_from_value(call.args[0]);
    if (!handle || handle->content.is_nil()) return true;
    if (call.argc() > 2) return call.fail("%s expects [mode]", call.name);
    const char* format_text = "*l";
    if (call.argc() == 2 && !es_expect_string_arg(call, 1, format_text)) return false;

    const ek::string_view format = format_text;
    ek::string_view text = handle->content.text().substr(handle->position);
    size_t consumed = text.size();
    if (format != "*a") {
        if (format != "*l" && !format.empty()) return call.fail("%s only supports '*l' and '*a'", call.name);
        if (text.empty()) return true;
        const ek::string_view line = es_take_line(text);
        consumed -= text.size();
        text = line;
    }
    if (!es_make_text(call.result, text)) return call.out_of_memory("reading");
    handle->position += consumed;
    return true;
}

bool es_builtin_io_handle_write(EsCall& call) {
    if (call.argc() < 2 || !has_handle_argument(call))
        return call.fail("%s expects handle, value[, ...]", call.name);
    EsIoHandle* handle = es_io_handle_from_value(call.args[0]);
    if (!handle || !handle->is_writable) return call.give(es_make_bool(false));
    EsStringBuilder text;
    for (const EsValue& value : call.args.subspan(1)) text.append_text_form(value);
    if (text.failed() || !handle->written.try_append(text.view())) return call.out_of_memory("writing");
    return call.give(es_make_bool(true));
}

bool es_builtin_io_handle_close(EsCall& call) {
    if (!has_handle_argument(call)) return call.fail("%s expects a file handle", call.name);
    EsIoHandle* handle = es_io_handle_from_value(call.args[0]);
    if (!handle) return call.give(es_make_bool(true));
    const bool is_saved = write_back(*handle);
    gEsIoHandleRegistry.erase(handle);
    return call.give(es_make_bool(is_saved));
}
