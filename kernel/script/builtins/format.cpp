// string.format. The runtime formats one value under one specifier; this file cuts the format into them.
#include "kernel/script/builtins/families.h"
#include "kernel/script/text.h"
#include "runtime/base/ctype.h"
#include "runtime/base/format_specifier.h"

namespace {

constexpr size_t kMostModifierBytes = 29;  // between the percent sign and the letter
constexpr size_t kLongestNumber = 64;      // before any width or precision

// Takes the specifier at the front of `format`, up to and including the first letter.
bool take_specifier(const EsCall& call, ek::string_view& format, ek::string_view& specifier) {
    for (size_t i = 1; i < format.size() && i <= kMostModifierBytes + 1; ++i) {
        if (format[i] == '%') return call.fail("unsupported format specifier");
        if (!isalpha(format[i])) continue;
        specifier = format.substr(0, i + 1);
        format.remove_prefix(i + 1);
        return true;
    }
    return call.fail("incomplete format specifier");
}

bool format_value(const EsCall& call, ek::string_view specifier, const EsValue& value, ek::string& out) {
    const char letter = specifier.back();
    EsValue text;
    const bool wants_text = letter == 's' || letter == 'q';
    // The formatter cannot report a lack of memory, so the room for its worst case is taken first.
    if ((wants_text && !es_value_to_owned_string(value, text)) ||
        !out.try_reserve(ek::kMaxFormatWidth + kLongestNumber + (wants_text ? text.text().size() * 2 : 0))) {
        return call.out_of_memory("formatting string");
    }

    int written = 0;
    if (letter == 'q') {
        ek::append_quoted(out, text.text());
    } else if (letter == 's') {
        written = ek::format_specifier(out, specifier, text.text());
    } else if (ek::string_view("cdiouxX").contains(letter)) {
        written = ek::format_specifier(out, specifier, value.as_int());
    } else if (ek::string_view("efgEFG").contains(letter)) {
        written = ek::format_specifier(out, specifier, static_cast<double>(value.as_float()));
    } else {
        return call.fail("unsupported format specifier");
    }
    return written >= 0 || call.fail("failed to format value");
}

}  // namespace

bool es_builtin_string_format(EsCall& call) {
    if (!call.has_string(0)) return call.fail("string.format expects format[, ...]");
    ek::string_view format = call.args[0].text();
    size_t next_argument = 1;
    EsStringBuilder result;
    ek::string formatted;
    while (!format.empty()) {
        ek::string_view piece = format.substr(0, format.find('%'));
        if (!piece.empty()) {
            format.remove_prefix(piece.size());
        } else if (format.starts_with("%%")) {
            piece = "%";
            format.remove_prefix(2);
        } else {
            ek::string_view specifier;
            if (!take_specifier(call, format, specifier)) return false;
            if (next_argument == call.argc()) return call.fail("missing format argument");
            formatted.clear();
            if (!format_value(call, specifier, call.args[next_argument++], formatted)) return false;
            piece = formatted;
        }
        result.append(piece);
    }
    return result.take(call.result) || call.out_of_memory("formatting string");
}
