// The math library and the random generator. Results are single precision; an int that needs no fraction
// stays exact.
#include "runtime/base/math.h"

#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/builtins/families.h"
#include "kernel/script/builtins/random.h"

namespace {

// Starts alike in every boot, so that a script's draws repeat; disks take their identifiers elsewhere.
constinit uint32_t gEsRandomState = 0x13579BDF;

bool expect_one_number(const EsCall& call) {
    return es_require_argc(call, 1) && es_expect_number_arg(call, 0);
}

bool give_whole(EsCall& call, float (*round)(float)) {
    if (!expect_one_number(call)) return false;
    const EsValue& number = call.args[0];
    return call.give(
        es_make_int(number.is_float() ? es_truncate(round(number.as_float())) : number.as_int()));
}

bool give_function_of(EsCall& call, float (*function)(float)) {
    return expect_one_number(call) && call.give(es_make_float(function(call.args[0].as_float())));
}

// Ties keep the earlier value, and the winner keeps its type.
bool give_extreme(EsCall& call, int winning_order) {
    if (call.argc() == 0) return call.fail("%s expects at least 1 argument", call.name);
    const EsValue* best = &call.args[0];
    for (const EsValue& candidate : call.args.subspan(1)) {
        int order;
        if (!es_value_compare(candidate, *best, order))
            return call.fail("%s expects comparable values", call.name);
        if (order == winning_order) best = &candidate;
    }
    return call.give(*best);
}

// For a positive x: its power of two, and six terms of the series 2 atanh((m - 1) / (m + 1)) for the rest.
float es_logf_local(float x) {
    constexpr float kLn2 = 0.6931472f;
    if (isinf(x)) return x;
    int exponent;
    const float mantissa = frexpf(x, &exponent) * 2;
    const float t = (mantissa - 1) / (mantissa + 1);
    float term = t, sum = t;
    for (int k = 3; k <= 11; k += 2) {
        term = term * t * t;
        sum += term / static_cast<float>(k);
    }
    return 2 * sum + static_cast<float>(exponent - 1) * kLn2;
}

}  // namespace

bool es_builtin_random(EsCall& call) {
    if (call.argc() > 2) return call.fail("random expects 0, 1, or 2 arguments");
    if (call.argc() == 0)
        return call.give(es_make_float(static_cast<float>(es_advance_random(gEsRandomState)) * 0x1p-32f));

    int32_t low = 1, high;
    if (call.argc() == 2 && !es_expect_int_arg(call, 0, low)) return false;
    if (!es_expect_int_arg(call, call.argc() - 1, high)) return false;
    if (high < low)
        return call.fail(call.argc() == 1 ? "random(max) expects max > 0"
                                          : "random(min,max) expects min <= max");
    const int64_t range = int64_t{high} - low + 1;
    return call.give(es_make_int(static_cast<int32_t>(low + es_advance_random(gEsRandomState) % range)));
}

bool es_builtin_math_random_seed(EsCall& call) {
    if (call.argc() != 1) return call.fail("%s expects 1 integer argument", call.name);
    int32_t seed;
    if (!es_expect_int_arg(call, 0, seed)) return false;
    gEsRandomState = static_cast<uint32_t>(seed);
    return true;
}

bool es_builtin_math_floor(EsCall& call) {
    return give_whole(call, floorf);
}

bool es_builtin_math_ceil(EsCall& call) {
    return give_whole(call, ceilf);
}

bool es_builtin_math_abs(EsCall& call) {
    if (!expect_one_number(call)) return false;
    const EsValue& number = call.args[0];
    if (number.is_float()) return call.give(es_make_float(fabsf(number.as_float())));
    const int64_t whole = number.as_int();
    return call.give(es_make_int(static_cast<int32_t>(whole < 0 ? -whole : whole)));
}

bool es_builtin_math_min(EsCall& call) {
    return give_extreme(call, -1);
}

bool es_builtin_math_max(EsCall& call) {
    return give_extreme(call, 1);
}

bool es_builtin_math_sin(EsCall& call) {
    return give_function_of(call, sinf);
}

bool es_builtin_math_cos(EsCall& call) {
    return give_function_of(call, cosf);
}

bool es_builtin_math_rad(EsCall& call) {
    return give_function_of(call, [](float degrees) { return degrees * kEsPi / 180; });
}

bool es_builtin_math_log(EsCall& call) {
    if (call.argc() < 1 || call.argc() > 2 || !call.args[0].is_numeric())
        return call.fail("math.log expects value[, base]");
    const float x = call.args[0].as_float();
    if (!(x > 0)) return call.fail("math.log expects a positive value");
    if (call.argc() == 1) return call.give(es_make_float(es_logf_local(x)));

    if (!call.args[1].is_numeric()) return call.fail("math.log base must be numeric");
    const float base = call.args[1].as_float();
    if (!(base > 0) || base == 1) return call.fail("math.log base must be positive and not 1");
    return call.give(es_make_float(es_logf_local(x) / es_logf_local(base)));
}

bool es_builtin_math_sqrt(EsCall& call) {
    if (call.argc() != 1 || !call.args[0].is_numeric())
        return call.fail("math.sqrt expects 1 numeric argument");
    if (call.args[0].as_float() < 0) return call.fail("math.sqrt expects a non-negative value");
    return give_function_of(call, sqrtf);
}
