// The name of a value's type, and conversions to text and to numbers.
#include "kernel/script/builtins/families.h"
#include "kernel/script/literals.h"
#include "runtime/base/digits.h"

namespace {

const char* type_name(EsValueType type) {
    switch (type) {
        case EsValueType::Nil: break;
        case EsValueType::Int:
        case EsValueType::Float: return "number";
        case EsValueType::String: return "string";
        case EsValueType::Raw:
        case EsValueType::Pointer: return "userdata";
        case EsValueType::Bool: return "boolean";
        case EsValueType::Array:
        case EsValueType::Table: return "table";
        case EsValueType::Function: return "function";
    }
    return "not";
}

// As in source text, an unsigned number too large for an int is a pointer.
EsValue number_in_base(ek::string_view text, int32_t base) {
    const bool negative = es_take_sign(text);
    uint32_t magnitude;
    if (!ek::is_valid_base(base) || !es_parse_digits(text, static_cast<uint32_t>(base), magnitude)) return {};
    if (int32_t number; es_signed_int(negative, magnitude, number)) return es_make_int(number);
    return negative ? EsValue() : es_make_pointer(magnitude);
}

EsValue number_of(ek::string_view text) {
    if (int32_t number; es_parse_int_literal(text, number)) return es_make_int(number);
    if (uint32_t address; es_parse_pointer_literal(text, address)) return es_make_pointer(address);
    if (float number; es_parse_float_literal(text, number)) return es_make_float(number);
    return {};
}

}  // namespace

bool es_builtin_type(EsCall& call) {
    return es_require_argc(call, 1) && call.give_string(type_name(call.args[0].type()));
}

bool es_builtin_tostring(EsCall& call) {
    return es_require_argc(call, 1) &&
           (es_value_to_owned_string(call.args[0], call.result) || call.out_of_memory("building string"));
}

bool es_builtin_tonumber(EsCall& call) {
    if (call.argc() < 1 || call.argc() > 2) return call.fail("toNumber(x[, base]) requires 1 or 2 arguments");
    const EsValue& value = call.args[0];
    if (value.is_integral()) return call.give(es_make_int(value.as_int()));
    if (value.is_float() || value.is_pointer()) return call.give(value);
    if (!value.is_string()) return true;
    if (call.argc() == 1) return call.give(number_of(value.text()));
    int32_t base;
    return es_expect_int_arg(call, 1, base) && call.give(number_in_base(value.text(), base));
}
