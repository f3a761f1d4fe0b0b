// Builtins about running code: errors, protected calls, chunks made from text or files, and the decay task.
#include "kernel/script/builtins/families.h"
#include "kernel/script/bytecode.h"
#include "kernel/script/decay.h"
#include "kernel/script/function.h"
#include "kernel/script/text.h"
#include "kernel/storage/filesystem.h"
#include "runtime/base/cstdio.h"

namespace {

constexpr const char* kNoMemoryForChunk = "out of memory while loading script";

// The loaders do not fail: they give nil and a message.
bool es_make_error_result(EsCall& call, ek::string_view message) {
    EsValue text;
    return (es_make_string(text, message) && es_make_value_pair(call.result, EsValue(), text)) ||
           call.fail("%s", kNoMemoryForChunk);
}

// Nothing is parsed here; mistakes show when the chunk runs.
bool give_chunk(EsCall& call, ek::string_view name, const EsLines& lines) {
    const EsRef<EsSymbol> symbol = es_intern(name);
    const EsRef<EsSource> source = es_make_source(lines);
    if (!symbol || !source || !es_make_function(call.result, EsFunctionKind::Script, *symbol)) {
        return es_make_error_result(call, kNoMemoryForChunk);
    }
    EsFunction& chunk = call.result.function();
    chunk.is_chunk = true;
    chunk.source = source;
    chunk.body = EsBlock(*source);
    return true;
}

bool es_make_script_function_from_text(EsCall& call, ek::string_view name, ek::string_view text) {
    EsLines lines;
    return program_load_text_lines(text, lines) ? give_chunk(call, name, lines)
                                                : es_make_error_result(call, kNoMemoryForChunk);
}

}  // namespace

bool es_builtin_error(EsCall& call) {
    return call.argc() == 0 ? call.fail("error") : es_fail_with_value(call, call.args[0]);
}

// Several results stay together as the one value after `true`.
bool es_builtin_pcall(EsCall& call) {
    if (call.argc() == 0) return call.fail("pcall requires a callable value");
    EsProtectedError error;
    EsValue value;
    bool succeeded;
    {
        const EsErrorRedirection record_errors(&error);
        succeeded = es_call_value(call.context, call.args[0], call.args.subspan(1), value);
    }

    const bool has_value =
        succeeded || es_make_string(value, error.text[0] != '\0' ? error.text : "pcall failed");
    const EsValue results[] = {es_make_bool(succeeded), value};
    return (has_value && es_make_value_array(call.result, EsValues(results, value.is_nil() ? 1 : 2))) ||
           call.out_of_memory("building pcall result");
}

bool es_builtin_load(EsCall& call) {
    if (call.argc() > 2 || !call.has_string(0))
        return call.fail("load(script[, name]) expects a script string");
    const bool is_named = call.has_string(1) && !call.args[1].text().empty();
    return es_make_script_function_from_text(call, is_named ? call.args[1].c_str() : call.name,
                                             call.args[0].text());
}

bool es_builtin_loadfile(EsCall& call) {
    const char* path;
    if (!es_require_argc(call, 1) || !es_expect_string_arg(call, 0, path)) return false;
    const uint8_t* data;
    uint64_t file_size;
    if (!fs_read_file(path, &data, &file_size)) {
        EsStringBuilder message;  // as long as the path, which a script may make long
        message.append("Failed to open script file: ");
        message.append(path);
        return message.failed() ? call.fail("%s", kNoMemoryForChunk)
                                : es_make_error_result(call, message.view());
    }

    const auto size = static_cast<size_t>(file_size);
    if (!es_is_bytecode(data, size))
        return es_make_script_function_from_text(call, path, {reinterpret_cast<const char*>(data), size});
    EsLines lines;
    EsBytecodeError error;
    return es_load_bytecode_data(data, size, lines, error) ? give_chunk(call, path, lines)
                                                           : es_make_error_result(call, error.text);
}

bool es_builtin_dofile(EsCall& call) {
    EsValue chunk;
    EsCall loading{call.context, "loadfile", call.args, chunk};
    if (!es_builtin_loadfile(loading)) return false;
    if (!chunk.is_function()) return es_fail_with_value(call, chunk.array().items[1]);
    return es_call_value(call.context, chunk, {}, call.result);
}

// Reference counts have already freed whatever can be freed.
bool es_builtin_collect_garbage(EsCall& call) {
    return call.argc() == 0 || call.fail("collectGarbage expects no arguments");
}

bool es_builtin_kill(EsCall& call) {
    if (call.argc() != 0) return call.fail("kill expects no arguments");
    es_clear_decay_task();
    return true;
}
