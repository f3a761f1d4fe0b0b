// Waiting, and reading the clock. The platform's clock moves only while something waits.
#include "kernel/core/platform/platform.h"
#include "kernel/script/builtins/families.h"

namespace {

// The same rate, rounded three ways.
constexpr uint32_t kMillisecondsPerTick = 55;
constexpr float kTicksPerSecond = 18.2f;
constexpr uint32_t kWholeTicksPerSecond = 18;

}  // namespace

bool es_builtin_pause(EsCall& call) {
    int32_t milliseconds;
    if (!es_require_argc(call, 1) || !es_expect_int_arg(call, 0, milliseconds)) return false;
    if (milliseconds < 0) return call.fail("pause expects a non-negative duration");
    graphics_wait_ms(static_cast<uint32_t>(milliseconds));
    return call.give(es_make_int(0));
}

bool es_builtin_get_time_ms(EsCall& call) {
    return es_require_argc(call, 0) && call.give(es_make_count(es_elapsed_ticks() * kMillisecondsPerTick));
}

bool es_builtin_os_clock(EsCall& call) {
    if (call.argc() != 0) return call.fail("os.clock expects no arguments");
    return call.give(es_make_float(static_cast<float>(es_elapsed_ticks()) / kTicksPerSecond));
}

bool es_builtin_os_time(EsCall& call) {
    if (call.argc() != 0) return call.fail("os.time expects no arguments");
    return call.give(es_make_count(ek_platform_ticks() / kWholeTicksPerSecond));
}
