// Runs a program that may never end, for the EskarnScript fuzz targets.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include "script/core/interpreter.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

namespace eskarn::script {

// A decay function's loop that reaches no statement never gives its turn back, and cannot be interrupted.
inline bool mayKeepItsTurn(const BytecodeProgram& program) {
    using enum ScriptLineKind;
    bool hasDecay = false;
    bool hasIdleLoop = false;
    ScriptLineKind previous = Empty;
    for (const ParsedScriptLine& line : program.lines) {
        hasDecay |= line.kind == DecayFunction;
        hasIdleLoop |= (previous == While || previous == Repeat || previous == For) && line.kind != Statement;
        previous = line.kind;
    }
    return hasDecay && hasIdleLoop;
}

// When the time is up the stack guard reports no room, which ends every loop and call with a script error.
template <typename Load>
void runBounded(Load load) {
    constexpr itimerval kTimeLimit{{}, {0, 50'000}};
    constexpr itimerval kNoLimit{};
    ek::note_stack_base();
    host::ProgramSandbox machine;
    machine.longest_log = 0;
    const host::AllocationLimit limit(32 << 20);
    EskarnScript vm;
    vm.pushVariable("load", Variable());  // would hide its loops from the test above
    vm.pushVariable("loadstring", Variable());
    signal(SIGVTALRM, [](int) { ek::detail::stack_limit = UINTPTR_MAX; });
    setitimer(ITIMER_VIRTUAL, &kTimeLimit, nullptr);
    try {
        const auto program = ek::make_shared<BytecodeProgram>(load(vm));
        if (!mayKeepItsTurn(*program)) vm.runBytecodeProgram(program);
    } catch (const ek::exception&) {
    }
    setitimer(ITIMER_VIRTUAL, &kNoLimit, nullptr);

    const bool unwound = vm.callDepth == 0 && !vm.softErrorPending && vm.protectedCallDepths.empty() &&
                         vm.handedOnValues.empty() && vm.varargStack.empty() && vm.sourcePathStack.empty() &&
                         !vm.scopes.hasBlockScope() && !vm.currentLine;
    if (!unwound) __builtin_trap();
}

}  // namespace eskarn::script
