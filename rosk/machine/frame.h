// One call of a script function, as the machine sees it.
//
// Its values lie in a row on the value stack: the locals, two working values, then the operands.
#pragma once

#include "rosk/errors.h"
#include "rosk/program.h"
#include "runtime/ek/shared_ptr.h"

namespace eskarn::ruby {

struct Frame {
    static constexpr size_t kWorkingValues = 2;

    const ek::shared_ptr<Program>& program;
    const CompiledFunction& function;
    RubyValue* locals;
    RubyValue* operands;
    size_t index = 0;  // of the instruction being performed in full

    // A string that waits for the instruction at `joinIndex`, or nil; see concatenation.cpp.
    size_t joinIndex = 0;
    RubyValue& heldString() const noexcept { return operands[-2]; }

    // A local that its call has not assigned yet holds a nil with a mark, which no script ever sees.
    static RubyValue unassigned() noexcept {
        RubyValue marked;
        marked.storage.integer = 1;
        return marked;
    }
    static bool isUnassigned(const RubyValue& local) noexcept {
        return local.isNil() && local.storage.integer != 0;
    }

    RubyValue& lastPopped() const noexcept { return operands[-1]; }
    const Instruction& instruction() const noexcept { return function.instructions[index]; }
    uint32_t line() const noexcept { return instruction().line; }

    [[noreturn]] void raise(const char* message) const { runtimeError(*program, line(), message); }
};

}  // namespace eskarn::ruby
