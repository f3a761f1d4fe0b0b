// Making, releasing and comparing values.
#include "kernel/script/value.h"

#include "kernel/script/table.h"

namespace {

bool make_bytes(EsValue& out, EsValueType type, ek::string_view text) {
    ek::shared_string bytes;
    if (text.size() > kEsLongestText || !bytes.try_assign(text)) return false;
    out = EsValue(type, ek::move(bytes));
    return true;
}

template <class T>
int order_of(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

void EsValue::release() noexcept {
    if (!is_holder()) {
        bytes_.~shared_string();
    } else if (--holder()->references == 0) {
        holder()->release_without_recursion();
    }
}

bool es_make_string(EsValue& out, ek::string_view text) {
    return make_bytes(out, EsValueType::String, text.substr(0, text.find('\0')));
}

bool es_make_raw_copy(EsValue& out, const void* bytes, size_t size) {
    return (bytes || size == 0) && make_bytes(out, EsValueType::Raw, {static_cast<const char*>(bytes), size});
}

bool es_make_text(EsValue& out, ek::string_view bytes) {
    return bytes.contains('\0') ? es_make_raw_copy(out, bytes.data(), bytes.size())
                                : es_make_string(out, bytes);
}

bool es_make_array(EsValue& out) {
    EsArray* array = es_new<EsArray>();
    if (array) out = EsValue(EsValueType::Array, array);
    return array != nullptr;
}

bool es_make_table(EsValue& out) {
    EsTable* table = es_new<EsTable>();
    if (table) out = EsValue(EsValueType::Table, table);
    return table != nullptr;
}

bool es_make_value_array(EsValue& out, EsValues values) {
    EsValue list;
    if (!es_make_array(list) || !es_reserve(list.array().items, values.size())) return false;
    list.array().multi_value = true;
    for (const EsValue& value : values) list.array().items.push_back(value);
    out = ek::move(list);
    return true;
}

bool es_make_value_pair(EsValue& out, const EsValue& first, const EsValue& second) {
    const EsValue pair[] = {first, second};
    return es_make_value_array(out, EsValues(pair, 2));
}

bool es_array_resize(EsArray& array, size_t count) {
    if (!es_reserve(array.items, count)) return false;
    array.items.resize(count);
    return true;
}

bool es_value_truthy(const EsValue& value) {
    switch (value.type()) {
        case EsValueType::Float: return value.as_float() != 0.0f;
        case EsValueType::String:
        case EsValueType::Raw: return !value.bytes().empty();
        case EsValueType::Array: return !value.array().items.empty();
        case EsValueType::Table: return value.table().count() != 0;
        case EsValueType::Function: return true;
        default: return value.as_int() != 0;
    }
}

bool es_value_equals(const EsValue& a, const EsValue& b) {
    if (a.is_integral() && b.is_integral()) return a.as_int() == b.as_int();
    if (a.is_numeric() && b.is_numeric()) return a.as_float() == b.as_float();
    if (a.is_identical_to(b)) return true;
    return a.type() == b.type() && (a.is_string() || a.is_raw()) && a.text() == b.text();
}

bool es_value_compare(const EsValue& a, const EsValue& b, int& order) {
    if (a.is_integral() && b.is_integral()) {
        order = order_of(a.as_int(), b.as_int());
    } else if (a.is_numeric() && b.is_numeric()) {
        order = order_of(a.as_float(), b.as_float());
    } else if (a.is_string() && b.is_string()) {
        order = order_of(a.text().compare(b.text()), 0);
    } else {
        return false;
    }
    return true;
}
