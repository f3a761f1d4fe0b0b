// Functions that programs lend to scripts through the program API: registering them and calling them.
#include "kernel/script/function.h"
#include "kernel/script/script.h"
#include "kernel/script/table.h"
#include "runtime/base/ctype.h"

namespace {

constexpr uint32_t kNativeErrorCapacity = 160;

constinit EsNativeCallback* gNativeCallbacks = nullptr;

bool is_name_part(ek::string_view part) {
    for (char character : part) {
        if (!isalnum(character) && character != '_') return false;
    }
    return !part.empty() && !isdigit(part.front());
}

bool make_native_function(EsValue& out, ek::string_view name, EsNativeFunction code) {
    const EsRef<EsSymbol> symbol = es_intern(name);
    auto callback = EsRef<EsNativeCallback>::make();
    if (!symbol || !callback || !es_make_function(out, EsFunctionKind::Native, *symbol)) return false;
    callback->code = code;
    out.function().callback = callback;
    return true;
}

// Walks "a.b.c" down from `table`, making the tables that are missing.
bool store_in_tables(EsValue* table, ek::string_view path, const EsValue& function) {
    for (;;) {
        const size_t dot = path.find('.');
        const ek::string_view part = path.substr(0, dot);
        if (!table->is_table() || !is_name_part(part)) return false;
        if (dot == ek::string_view::npos) return es_table_set_value_field(*table, part, function);

        table = table->table().find_or_create(EsKey(part));
        if (!table || (table->is_nil() && !es_make_table(*table))) return false;
        path.remove_prefix(dot + 1);
    }
}

// Strings and raw bytes are only lent, for the length of the call.
bool to_native(const EsValue& value, EsNativeValue& out) {
    if (value.is_container() || value.is_function()) return false;
    out.type = static_cast<uint32_t>(value.type());
    out.int_value = value.as_int();
    if (value.is_numeric()) out.float_value = value.as_float();
    if (value.is_string()) out.string = value.c_str();
    if (value.is_raw()) {
        out.raw = value.c_str();
        out.raw_length = static_cast<uint32_t>(value.text().size());
    }
    return true;
}

// Returns the reason for a failure, or null.
const char* from_native(const EsNativeValue& value, EsValue& out) {
    constexpr const char* kOutOfMemory = "out of memory while preparing binary EskarnScript call";
    constexpr const char* kUnsupported = "binary EskarnScript function returned an unsupported value type";
    switch (static_cast<EsValueType>(value.type)) {
        case EsValueType::Nil: return nullptr;
        case EsValueType::Int: out = es_make_int(value.int_value); return nullptr;
        case EsValueType::Float: out = es_make_float(value.float_value); return nullptr;
        case EsValueType::Bool: out = es_make_bool(value.int_value != 0); return nullptr;
        case EsValueType::Pointer:
            out = es_make_pointer(static_cast<uint32_t>(value.int_value));
            return nullptr;
        case EsValueType::String:
            return es_make_string(out, value.string ? value.string : "") ? nullptr : kOutOfMemory;
        case EsValueType::Raw:
            if (!value.raw && value.raw_length != 0) return kUnsupported;
            return es_make_raw_copy(out, value.raw, value.raw_length) ? nullptr : kOutOfMemory;
        default: return kUnsupported;
    }
}

}  // namespace

EsNativeCallback::EsNativeCallback() : next(gNativeCallbacks) {
    gNativeCallbacks = this;
}

EsNativeCallback::~EsNativeCallback() {
    EsNativeCallback** link = &gNativeCallbacks;
    while (*link != this) link = &(*link)->next;
    *link = next;
}

void es_forget_native_callbacks(uintptr_t begin, uintptr_t end) {
    for (EsNativeCallback* callback = gNativeCallbacks; callback; callback = callback->next) {
        const auto address = reinterpret_cast<uintptr_t>(callback->code);
        if (address >= begin && address < end) callback->code = nullptr;
    }
}

bool ek_kernel_assign_eskarnscript_function(const char* dotted_name, EsNativeFunction callback) {
    if (!dotted_name || !callback) return false;
    const ek::string_view name = dotted_name;
    const size_t dot = name.find('.');
    const ek::string_view first_part = name.substr(0, dot);
    if (!is_name_part(first_part)) return false;

    EsValue function;
    const EsRef<EsSymbol> root = es_intern(first_part);
    if (!root || !make_native_function(function, name, callback)) return false;
    if (dot == ek::string_view::npos) {
        es_set_global_variable(*root, function);
        return true;
    }
    if (!root->has_global) {
        EsValue table;
        if (!es_make_table(table)) return false;
        es_set_global_variable(*root, table);
    }
    return store_in_tables(&root->global, name.substr(dot + 1), function);
}

bool es_call_native(const EsLineContext& context, const EsFunction& function, EsValues args,
                    EsValue& result) {
    auto fail = [&](const char* message) {
        return es_errorf(context, function.name->name.text(), "%s", message);
    };
    if (!function.callback->code) return fail("binary EskarnScript function is missing its callback");

    ek::vector<EsNativeValue> records;
    if (!records.try_resize(args.size()))
        return fail("out of memory while preparing binary EskarnScript call");
    for (size_t i = 0; i < args.size(); ++i) {
        if (to_native(args[i], records[i])) continue;
        return fail(
            "binary EskarnScript functions only support nil, int, float, string, raw, bool, and pointer "
            "arguments");
    }

    EsNativeValue returned = {};
    char error[kNativeErrorCapacity + 1] = {};  // stays terminated even if the program fills it
    const auto count = static_cast<uint32_t>(args.size());
    if (!function.callback->code(count ? records.data() : nullptr, count, &returned, error,
                                 kNativeErrorCapacity)) {
        return fail(error[0] != '\0' ? error : "binary EskarnScript function failed");
    }
    const char* problem = from_native(returned, result);
    return !problem || fail(problem);
}
