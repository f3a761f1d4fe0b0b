// Arithmetic, comparison and concatenation. Ints wrap at 32 bits; anything that involves a float is computed
// in single precision.
#include "kernel/script/operators.h"

#include "kernel/script/table.h"
#include "kernel/script/text.h"
#include "runtime/base/math.h"

namespace {

using enum EsTokenKind;

EsValue wrapped(uint32_t bits) {
    return es_make_int(static_cast<int32_t>(bits));
}

bool is_ordering(EsTokenKind op) {
    return op >= Less && op <= GreaterEqual;
}

bool order_satisfies(EsTokenKind op, int order) {
    return op == Less ? order < 0 : op == LessEqual ? order <= 0 : op == Greater ? order > 0 : order >= 0;
}

// The common case, kept apart so that it stays small. False leaves the operation to the general path.
bool apply_to_ints(EsTokenKind op, int32_t a, int32_t b, EsValue& out) {
    const auto x = static_cast<uint32_t>(a);
    const auto y = static_cast<uint32_t>(b);
    switch (op) {
        case Plus: out = wrapped(x + y); return true;
        case Minus: out = wrapped(x - y); return true;
        case Star: out = wrapped(x * y); return true;
        case Equal: out = es_make_bool(a == b); return true;
        case NotEqual: out = es_make_bool(a != b); return true;
        case Less: out = es_make_bool(a < b); return true;
        case LessEqual: out = es_make_bool(a <= b); return true;
        case Greater: out = es_make_bool(a > b); return true;
        case GreaterEqual: out = es_make_bool(a >= b); return true;
        // The processor faults when the smallest int is divided by -1.
        case Backslash:
            if (b != 0) out = b == -1 ? wrapped(0 - x) : es_make_int(a / b);
            return b != 0;
        case Percent:
            if (b != 0) out = es_make_int(b == -1 ? 0 : a % b);
            return b != 0;
        default: return false;
    }
}

EsValue apply_to_floats(EsTokenKind op, float a, float b) {
    switch (op) {
        case Plus: return es_make_float(a + b);
        case Minus: return es_make_float(a - b);
        case Star: return es_make_float(a * b);
        case Slash: return es_make_float(a / b);
        case Backslash: return es_make_int(es_truncate(a / b));
        case Percent: return es_make_float(fmodf(a, b));
        default: return es_make_float(powf(a, b));
    }
}

// Raw bytes join as their bytes, not their print form.
bool concatenate(EsValue& left, const EsValue& right) {
    if (!left.is_string() || right.is_raw()) {
        EsStringBuilder joined;
        joined.append_text_form(left);
        joined.append_text_form(right);
        return joined.take(left);
    }
    if (right.is_numeric()) return es_append_text(left, EsKey(right).text());
    if (left.text().empty()) return es_value_to_owned_string(right, left);
    EsValue tail;
    return es_value_to_owned_string(right, tail) && es_append_text(left, tail.text());
}

[[gnu::cold]] bool reject_operands(const EsLineContext& context, ek::string_view spelling,
                                   const char* wanted) {
    char name[4];
    es_copy_text(spelling, name, sizeof name);
    return es_errorf(context, spelling, "operator '%s' expects %s", name, wanted);
}

[[gnu::noinline]] bool apply_to_any(const EsLineContext& context, EsTokenKind op, ek::string_view spelling,
                                    EsValue& left, const EsValue& right) {
    if (op == Or || op == And) {
        if (es_value_truthy(left) == (op == And)) left = right;
    } else if (op == Equal || op == NotEqual) {
        left = es_make_bool(es_value_equals(left, right) == (op == Equal));
    } else if (is_ordering(op)) {
        int order;
        if (!es_value_compare(left, right, order))
            return reject_operands(context, spelling, "comparable values");
        left = es_make_bool(order_satisfies(op, order));
    } else if (op == Plus && (left.is_string() || right.is_string())) {
        if (!concatenate(left, right))
            return es_errorf(context, spelling, "out of memory while concatenating strings");
    } else if (!left.is_numeric() || !right.is_numeric()) {
        return reject_operands(context, spelling, op == Plus ? "numbers or strings" : "numeric values");
    } else if ((op == Slash || op == Backslash || op == Percent) && right.as_float() == 0.0f) {
        return es_errorf(context, spelling, "division by zero");
    } else {
        left = apply_to_floats(op, left.as_float(), right.as_float());
    }
    return true;
}

}  // namespace

bool es_apply_binary_op(const EsLineContext& context, EsTokenKind op, ek::string_view spelling, EsValue& left,
                        const EsValue& right) {
    if (left.is_integral() && right.is_integral() && apply_to_ints(op, left.as_int(), right.as_int(), left)) {
        return true;
    }
    return apply_to_any(context, op, spelling, left, right);
}

bool es_apply_unary_op(const EsLineContext& context, EsTokenKind op, EsValue& operand) {
    if (op == Hash) {
        return es_value_length(operand, operand) ||
               es_errorf(context, "#", "unary '#' expects an array, table, or string");
    }
    if (op != Minus) {
        operand = es_make_bool(!es_value_truthy(operand));
    } else if (operand.is_integral()) {
        operand = wrapped(0 - static_cast<uint32_t>(operand.as_int()));
    } else if (operand.is_float()) {
        operand = es_make_float(-operand.as_float());
    } else {
        return es_errorf(context, "-", "unary '-' expects a numeric value");
    }
    return true;
}

bool es_value_length(const EsValue& value, EsValue& length) {
    switch (value.type()) {
        case EsValueType::String: length = es_make_count(value.text().size()); return true;
        case EsValueType::Array: length = es_make_count(value.array().items.size()); return true;
        case EsValueType::Table: length = es_make_int(value.table().numeric_length()); return true;
        default: return false;
    }
}
