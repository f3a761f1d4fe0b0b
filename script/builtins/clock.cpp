// The time builtins. A program has no time source: every reading of the clock counts as one millisecond.
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

constexpr uint64_t kTicksPerSecond = 1000;

uint64_t ticksSinceStart(const EskarnScript& vm) {
    return ek::chrono::detail::next_clock_tick() - vm.builtinState->clockStartTick;
}

}  // namespace

Variable getTimeMsFunction(EskarnScript& vm, Arguments args) {
    require(args.empty(), "getTimeMs function takes no arguments");
    return Variable(static_cast<int>(ticksSinceStart(vm)));
}

Variable clockFunction(EskarnScript& vm, Arguments args) {
    require(args.empty(), "os['clock']() takes no arguments");
    return Variable(static_cast<float>(static_cast<double>(ticksSinceStart(vm)) / kTicksPerSecond));
}

Variable timeFunction(EskarnScript&, Arguments args) {
    require(args.empty(), "os['time']() takes no arguments");
    return Variable(static_cast<int>(ek::chrono::detail::next_clock_tick() / kTicksPerSecond));
}

}  // namespace eskarn::script
