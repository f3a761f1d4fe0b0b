// The argument checks and error reports that all builtins share.
#include "kernel/script/builtins/builtin.h"

#include "kernel/core/display/console_log.h"
#include "kernel/script/literals.h"

namespace {

bool reject_argument(const EsCall& call, size_t index, const char* wanted) {
    const auto number = static_cast<uint32_t>(index + 1);
    if (index >= call.argc()) return call.fail("%s is missing argument %u", call.name, number);
    return call.fail("%s argument %u must be %s", call.name, number, wanted);
}

bool try_parse_int_value(const EsValue& value, int32_t& out, EsIntReading reading) {
    if (value.is_string()) return es_parse_int_literal(value.text(), out);
    out = reading == EsIntReading::Position ? es_position_of_numeric(value) : value.as_int();
    return value.is_numeric() || value.is_pointer();
}

}  // namespace

bool EsCall::give_string(ek::string_view text) {
    return es_make_string(result, text) || out_of_memory("building string");
}

bool EsCall::fail(const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    es_verrorf(context, name, format, arguments);
    va_end(arguments);
    return false;
}

bool EsCall::out_of_memory(const char* activity) const {
    return fail("out of memory while %s", activity);
}

// As much of the value as one line of the log shows; a protected error keeps less (error.h).
bool es_fail_with_value(const EsCall& call, const EsValue& message) {
    EsStringBuilder text(kConsoleLogLineLimit);
    text.append_print_form(message);
    return text.failed() ? call.out_of_memory("building text") : call.fail("%s", text.c_str());
}

bool es_require_argc(const EsCall& call, size_t expected) {
    return call.argc() == expected || call.fail("%s expects %u argument%s", call.name,
                                                static_cast<uint32_t>(expected), expected == 1 ? "" : "s");
}

bool es_expect_string_arg(const EsCall& call, size_t index, const char*& out) {
    if (!call.has_string(index)) return reject_argument(call, index, "a string");
    out = call.args[index].c_str();
    return true;
}

bool es_expect_uint32_arg(const EsCall& call, size_t index, uint32_t& out) {
    return (index < call.argc() && es_try_parse_uint32_value(call.args[index], out)) ||
           reject_argument(call, index, "an unsigned address or size");
}

bool es_expect_int_arg(const EsCall& call, size_t index, int32_t& out, EsIntReading reading) {
    return (index < call.argc() && try_parse_int_value(call.args[index], out, reading)) ||
           reject_argument(call, index, "numeric");
}

bool es_expect_number_arg(const EsCall& call, size_t index) {
    return (index < call.argc() && call.args[index].is_numeric()) || reject_argument(call, index, "numeric");
}

bool es_optional_uint32_arg(const EsCall& call, size_t index, uint32_t& out) {
    return index >= call.argc() || es_expect_uint32_arg(call, index, out);
}

bool es_optional_int_arg(const EsCall& call, size_t index, int32_t& out, EsIntReading reading) {
    return index >= call.argc() || es_expect_int_arg(call, index, out, reading);
}

bool es_expect_uint32_args(const EsCall& call, size_t first, ek::span<uint32_t> out) {
    for (uint32_t& number : out) {
        if (!es_expect_uint32_arg(call, first++, number)) return false;
    }
    return true;
}

bool es_try_parse_uint32_value(const EsValue& value, uint32_t& out) {
    if (value.is_string()) return parse_uint32_token(value.text(), out);
    if (!value.is_pointer() && !(value.is_numeric() && value.as_float() >= 0.0f)) return false;
    out = static_cast<uint32_t>(value.is_float() ? ek::truncate_or_lowest<int64_t>(value.as_float())
                                                 : value.as_int());
    return true;
}
