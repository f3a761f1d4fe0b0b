// The string and utf8 libraries, but for searching and formatting. Positions count bytes from 1.
#include "kernel/script/builtins/families.h"
#include "kernel/script/text.h"
#include "runtime/base/ctype.h"

namespace {

// A negative position counts from the end: -1 is the last byte.
int64_t from_either_end(int32_t position, ek::string_view text) {
    // Widened to 64 bits before adding, so no position overflows. In a text of 5 bytes -5 becomes
    // 1 and -9 becomes -3; `between` deals with results below 1.
    return position < 0 ? position + static_cast<int64_t>(text.size()) + 1 : position;
}

// The bytes `first` to `last`, as far as they exist.
ek::string_view between(ek::string_view text, int64_t first, int64_t last) {
    // Raised before the comparison, so that -3 to 2 in "hello" gives "he" and a `last` of 0 gives
    // nothing.
    first = ek::max(first, int64_t{1});
    return last < first ? ""
                        : text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

bool change_case(EsCall& call, bool to_upper) {
    if (!es_require_argc(call, 1) || !call.has_string(0))
        return call.fail("%s expects 1 string argument", call.name);
    EsStringBuilder changed;
    for (char byte : call.args[0].text())
        changed.append(static_cast<char>(to_upper ? toupper(byte) : tolower(byte)));
    return changed.take(call.result) || call.out_of_memory("transforming string");
}

// The start of (string, number[, third]).
bool expect_string_and_int(const EsCall& call, int32_t& number) {
    // Only the check of the argument's type matters; the callers read the text from the call
    // itself.
    const char* ignored;
    return call.argc() >= 2 && call.argc() <= 3 && es_expect_string_arg(call, 0, ignored) &&
           es_expect_int_arg(call, 1, number, EsIntReading::Position);
}

bool starts_character(char byte) {
    // In UTF-8 the bytes after a character's first have the top bits 10. Of 0xC3 0xA9, one
    // character, only 0xC3 passes.
    return (byte & 0xC0) != 0x80;
}

}  // namespace

bool es_builtin_string_upper(EsCall& call) {
    return change_case(call, true);
}

bool es_builtin_string_lower(EsCall& call) {
    return change_case(call, false);
}

bool es_builtin_string_sub(EsCall& call) {
    int32_t start;
    if (!expect_string_and_int(call, start)) return call.fail("string.sub expects string, start[, end]");
    if (call.argc() == 3 && !call.args[2].is_numeric()) return call.fail("string.sub end must be numeric");
    const ek::string_view text = call.args[0].text();
    // An end of 0 is turned into -1 below, the last byte: "hello" from -3 then gives "llo".
    const int32_t end = es_position_of_numeric(es_value_at(call.args, 2));
    return call.give_string(
        between(text, from_either_end(start, text), from_either_end(end == 0 ? -1 : end, text)));
}

bool es_builtin_string_byte(EsCall& call) {
    if (!call.has_string(0)) return call.fail("string.byte expects string[, i[, j]]");
    const ek::string_view text = call.args[0].text();
    // Comes before the positions are read, so with an empty text they are not checked at all.
    if (text.empty()) return true;
    int32_t first = 1;
    if (!es_optional_int_arg(call, 1, first, EsIntReading::Position)) return false;
    // Without a third argument the range is the single byte at `first`.
    int32_t last = first;
    if (!es_optional_int_arg(call, 2, last, EsIntReading::Position)) return false;

    const ek::string_view bytes = between(text, from_either_end(first, text), from_either_end(last, text));
    if (bytes.empty()) return true;
    // One byte is given as a plain number, several as an array. The cast to unsigned keeps bytes
    // from 0x80 up positive: 0xE9 gives 233.
    if (bytes.size() == 1) return call.give(es_make_int(static_cast<uint8_t>(bytes[0])));
    // Room for all the bytes is reserved here, so the pushes below need no check.
    if (!es_make_value_array(call.result, {}) || !es_reserve(call.result.array().items, bytes.size()))
        return call.out_of_memory("reading bytes");
    for (char byte : bytes) call.result.array().items.push_back(es_make_int(static_cast<uint8_t>(byte)));
    return true;
}

bool es_builtin_string_char(EsCall& call) {
    EsStringBuilder text;
    for (const EsValue& code : call.args) {
        if (!code.is_numeric()) return call.fail("string.char expects numeric arguments");
        // The cast keeps the low eight bits, so 321 gives the same byte as 65.
        text.append(static_cast<char>(code.as_int()));
    }
    return text.take(call.result) || call.out_of_memory("building string");
}

bool es_builtin_string_rep(EsCall& call) {
    int32_t count;
    if (!expect_string_and_int(call, count))
        return call.fail("string.rep expects string, count[, separator]");
    const ek::string_view text = call.args[0].text();
    // From here on `count` is at least 1, which the unsigned cast of `count - 1` relies on.
    if (count <= 0) return call.give_string("");

    EsStringBuilder further;  // what each repetition after the first adds
    if (call.argc() == 3) further.append_text_form(call.args[2]);
    further.append(text);
    // Computed in 64 bits and checked before anything is repeated. "ab" three times with "-" has a
    // `further` of "-ab", which makes 3 * 2 + 2 = 8 bytes.
    const uint64_t length = uint64_t{further.view().size()} * static_cast<uint32_t>(count - 1) + text.size();
    if (further.failed() || length > kEsLongestText) return call.out_of_memory("repeating string");

    EsStringBuilder repeated;
    repeated.append(text);
    // The loop copies what stands behind the first `text`, so one `further` must be there or it
    // would add nothing and never end.
    if (count > 1) repeated.append(further);
    // Doubling, so that a count which the heap cannot hold is refused after a few steps.
    while (repeated.view().size() < length && !repeated.failed()) {
        const size_t missing = static_cast<size_t>(length) - repeated.view().size();
        // For "ab" five times with "-", the length goes from 5 to 8 to 14. Starting behind the
        // first `text` keeps each copy a whole number of `further`, and `missing` stops the last
        // one at the exact length.
        repeated.append(repeated.view().substr(text.size(), missing));
    }
    return repeated.take(call.result) || call.out_of_memory("repeating string");
}

bool es_builtin_utf8_len(EsCall& call) {
    if (!es_require_argc(call, 1) || !call.has_string(0))
        return call.fail("utf8.len expects 1 string argument");
    size_t count = 0;
    // Counts first bytes without checking that the sequences are well formed.
    for (char byte : call.args[0].text()) count += starts_character(byte) ? 1 : 0;
    return call.give(es_make_count(count));
}

bool es_builtin_utf8_offset(EsCall& call) {
    int32_t wanted, first = 1;
    if (call.argc() < 2 || call.argc() > 3 || !call.has_string(0) ||
        !es_expect_int_arg(call, 1, wanted, EsIntReading::Position)) {
        return call.fail("utf8.offset expects string, codepoint[, byte]");
    }
    if (!es_optional_int_arg(call, 2, first, EsIntReading::Position)) return false;

    const ek::string_view text = call.args[0].text();
    int32_t count = 0;
    // Zero and negative values start at the first byte; they do not count from the end as in
    // `string.sub`.
    for (auto offset = static_cast<size_t>(ek::max(first, 1) - 1); offset < text.size(); ++offset) {
        // `count` rises only at the start of a character. In the bytes 'a', 0xC3, 0xA9, 'b' the
        // third character is found at offset 3 and given as 4. A `wanted` below 1 is never
        // reached, so the call ends without a result.
        if (starts_character(text[offset]) && ++count == wanted) return call.give(es_make_count(offset + 1));
    }
    return true;
}
