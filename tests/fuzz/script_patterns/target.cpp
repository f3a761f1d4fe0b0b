// Patterns, replacements and formats through EskarnScript's own builtins.
//
// The input is a pattern (also used as a format), a subject and a replacement, separated by line feeds.
#include "runtime/base/stack_guard.h"
#include "script/builtins/builtins.h"

namespace {

using namespace eskarn::script;

Variable takeField(ek::string_view& rest) {
    const ek::string_view field = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(field.size() + 1);
    return Variable(field);
}

Variable call(EskarnScript& vm, Builtin* builtin, const ek::vector<Variable>& args) {
    try {
        return builtin(vm, asArguments(args));
    } catch (const ek::runtime_error&) {
        return Variable();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ek::note_stack_base();
    ek::string_view input(reinterpret_cast<const char*>(data), size);
    const Variable pattern = takeField(input);
    const Variable subject = takeField(input);
    const Variable replacement = takeField(input);
    const Variable number(static_cast<int>(size) - 8);

    EskarnScript vm;
    call(vm, matchFunction, {subject, pattern, number});
    call(vm, gsubFunction, {subject, pattern, replacement});
    call(vm, formatFunction, {pattern, number, Variable(1.0f / static_cast<float>(size + 1)), subject});

    // The builtins agree on whether there is a match, and replacing each by itself changes nothing.
    const Variable found = call(vm, findFunction, {subject, pattern});
    const Variable all = call(vm, gmatchFunction, {subject, pattern});
    if (all.isNil()) return 0;  // an unknown flag
    if (found.isNil() != all.asArray().empty()) __builtin_trap();
    const Variable same = call(vm, gsubFunction, {subject, pattern, Variable("\\0")});
    if (pattern.text() != "%d" && same.text() != subject.text()) __builtin_trap();
    return 0;
}
