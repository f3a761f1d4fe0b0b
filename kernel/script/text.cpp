// Appending to strings, and the print form.
#include "kernel/script/text.h"

#include "kernel/script/table.h"
#include "runtime/base/cstdio.h"
#include "runtime/base/cstring.h"

namespace {

// Also what ends the print form of a cycle.
constexpr int kDeepestPrintedLevel = 16;
constexpr size_t kRawBytesPrinted = 32;

bool append_bytes(ek::shared_string& bytes, ek::string_view text) {
    return text.size() <= kEsLongestText - bytes.size() && bytes.try_append(text);
}

}  // namespace

bool es_append_text(EsValue& string, ek::string_view text) {
    return append_bytes(string.bytes(), text);
}

void EsStringBuilder::append(ek::string_view text) {
    failed_ = failed_ || !append_bytes(text_, text.substr(0, limit_ - text_.size()));
}

void EsStringBuilder::append_text_form(const EsValue& value) {
    if (!value.is_raw()) return append_print_form(value);
    holds_raw_bytes_ = true;
    append(value.text());
}

void EsStringBuilder::append_joined(EsValues values, void (EsStringBuilder::*append_one)(const EsValue&)) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) append(' ');
        (this->*append_one)(values[i]);
    }
}

bool EsStringBuilder::take(EsValue& out) {
    if (failed_) return false;
    const bool has_nul = view().contains('\0');
    if (has_nul && !holds_raw_bytes_) return es_make_string(out, view());
    out = EsValue(has_nul ? EsValueType::Raw : EsValueType::String, ek::move(text_));
    return true;
}

void EsStringBuilder::append_nested(const EsValue& value, int depth) {
    if (value.is_nil()) return append("not");
    if (depth > kDeepestPrintedLevel) return append("[nested]");

    switch (value.type()) {
        case EsValueType::String: return append(value.text());
        case EsValueType::Raw: return append_raw_form(value.text());
        case EsValueType::Array: return append_array_form(value.array(), depth);
        case EsValueType::Table: return append_table_form(value.table(), depth);
        case EsValueType::Function: return append("[function]");
        case EsValueType::Pointer: {
            char address[16];
            snprintf(address, sizeof address, "$%08X", static_cast<uint32_t>(value.as_int()));
            return append(address);
        }
        default: return append(EsKey(value).text());  // numbers and bools print as they file
    }
}

void EsStringBuilder::append_raw_form(ek::string_view bytes) {
    append("raw[");
    for (size_t i = 0; i < ek::min(bytes.size(), kRawBytesPrinted); ++i) {
        char digits[4];
        snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(bytes[i]));
        if (i > 0) append(' ');
        append(digits);
    }
    append(bytes.size() > kRawBytesPrinted ? " ...]" : "]");
}

void EsStringBuilder::append_array_form(const EsArray& array, int depth) {
    append('[');
    for (size_t i = 0; i < array.items.size() && accepts_more(); ++i) {
        if (i > 0) append(", ");
        append_nested(array.items[i], depth + 1);
    }
    append(']');
}

void EsStringBuilder::append_table_form(EsTable& table, int depth) {
    append('{');
    for (size_t i = 0; i < table.count() && accepts_more(); ++i) {
        const EsTableEntry& entry = table.entry_at(i);
        if (i > 0) append(", ");
        append(entry.key.text());
        append(": ");
        append_nested(entry.value, depth + 1);
    }
    append('}');
}

bool es_value_to_owned_string(const EsValue& value, EsValue& out) {
    if (value.is_string()) {
        out = value;
        return true;
    }
    EsStringBuilder builder;
    builder.append_print_form(value);
    return builder.take(out);
}

ek::string_view es_take_line(ek::string_view& text) {
    ek::string_view line = text.substr(0, text.find('\n'));
    text.remove_prefix(line.size() + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

void es_copy_text(ek::string_view text, char* out, size_t capacity) {
    if (capacity == 0) return;
    const size_t length = ek::min(text.size(), capacity - 1);
    if (length != 0) memcpy(out, text.data(), length);
    out[length] = '\0';
}
