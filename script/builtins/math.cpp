// The `math` library. It computes in double and narrows the result to the language's 32-bit float.
#include "runtime/base/math.h"

#include "runtime/base/cstdlib.h"
#include "script/builtins/builtins.h"

namespace eskarn::script {
namespace {

double onlyNumber(Arguments args, const char* usage) {
    require(args.size() == 1, usage);
    return toDouble(args[0]);
}

Variable floatValue(double value) {
    return Variable(static_cast<float>(value));
}

// The first of the smallest (direction -1) or the largest (1) arguments, with its own type.
Variable extreme(Arguments args, int direction) {
    const Variable* best = args.begin();
    for (const Variable& value : args.subspan(1)) {
        if (compareVariables(value, *best) == direction) best = &value;
    }
    return *best;
}

Variable drawBetween(uint32_t draw, int least, int most) {
    const auto span = static_cast<uint64_t>(int64_t{most} - least + 1);
    return Variable(static_cast<int>(least + static_cast<int64_t>(draw % span)));
}

}  // namespace

Variable floorFunction(EskarnScript&, Arguments args) {
    return Variable(truncateToInt(floor(onlyNumber(args, "math['floor'](x) requires exactly 1 argument"))));
}

Variable ceilFunction(EskarnScript&, Arguments args) {
    return Variable(truncateToInt(ceil(onlyNumber(args, "math['ceil'](x) requires exactly 1 argument"))));
}

Variable absFunction(EskarnScript&, Arguments args) {
    require(args.size() == 1, "math['abs'](x) requires exactly 1 argument");
    return args[0].isFloat() ? Variable(fabsf(args[0].asFloat())) : Variable(abs(toInt(args[0])));
}

Variable minFunction(EskarnScript&, Arguments args) {
    require(!args.empty(), "math['min'](...) requires at least 1 argument");
    return extreme(args, -1);
}

Variable maxFunction(EskarnScript&, Arguments args) {
    require(!args.empty(), "math['max'](...) requires at least 1 argument");
    return extreme(args, 1);
}

Variable sinFunction(EskarnScript&, Arguments args) {
    return floatValue(sin(onlyNumber(args, "math['sin'](x) requires exactly 1 argument")));
}

Variable cosFunction(EskarnScript&, Arguments args) {
    return floatValue(cos(onlyNumber(args, "math['cos'](x) requires exactly 1 argument")));
}

Variable radFunction(EskarnScript&, Arguments args) {
    return floatValue(onlyNumber(args, "math['rad'](x) requires exactly 1 argument") * ek::kPi / 180);
}

// Here and in sqrt the tests are written so that NaN passes them.
Variable logFunction(EskarnScript&, Arguments args) {
    require(countBetween(args, 1, 2), "math['log'](x[, base]) requires 1 or 2 arguments");
    const double x = toDouble(args[0]);
    if (x <= 0) fail("math['log'] requires a positive value");
    if (args.size() == 1) return floatValue(log(x));

    const double base = toDouble(args[1]);
    if (base <= 0 || base == 1) fail("math['log'] base must be positive and not equal to 1");
    return floatValue(log(x) / log(base));
}

Variable sqrtFunction(EskarnScript&, Arguments args) {
    const double x = onlyNumber(args, "math['sqrt'](x) requires exactly 1 argument");
    if (x < 0) fail("math['sqrt'] requires a non-negative value");
    return floatValue(sqrt(x));
}

// A call that is refused uses up a draw as well.
Variable randomFunction(EskarnScript& vm, Arguments args) {
    const uint32_t draw = vm.builtinState->randomGenerator();
    if (args.empty()) return Variable(static_cast<float>(draw) * 0x1p-32f);
    if (args.size() == 1) {
        require(args[0].isInt(), "random function with one argument requires an integer");
        require(args[0].asInt() > 0, "random function requires a positive maximum value");
        return drawBetween(draw, 1, args[0].asInt());
    }
    require(args.size() == 2, "random function takes 0, 1, or 2 arguments");
    require(args[0].isInt() && args[1].isInt(), "random function with two arguments requires integers");
    require(args[0].asInt() <= args[1].asInt(), "random function requires min <= max");
    return drawBetween(draw, args[0].asInt(), args[1].asInt());
}

Variable randomSeedFunction(EskarnScript& vm, Arguments args) {
    require(args.size() == 1, "math['randomSeed'](seed) requires exactly 1 argument");
    vm.builtinState->randomGenerator.seed(static_cast<uint32_t>(toInt(args[0])));
    return Variable();
}

}  // namespace eskarn::script
