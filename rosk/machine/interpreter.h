// The interpreter behind a RubyVM: its globals, and the machine that runs programs against them.
#pragma once

#include "rosk/machine/frame.h"
#include "rosk/machine/value_stack.h"
#include "rosk/vm.h"

namespace eskarn::ruby {

class RubyVM::Impl {
public:
    using ProgramPtr = ek::shared_ptr<Program>;

    Impl();

    // Globals (globals.cpp). A slot is never removed or renumbered, and once defined it stays defined, so
    // programs may remember slot numbers.
    size_t ensureGlobalSlot(const ek::string& name);
    size_t resolveGlobalSlot(ek::string_view name) const;
    void setGlobalSlotValue(size_t slot, const RubyValue& value);
    void setGlobal(const ek::string& name, const RubyValue& value);
    bool getGlobal(const ek::string& name, RubyValue& value) const;
    void bindFunction(const ek::string& name, NativeFunction callback);

    const RubyValue* getGlobalBySlot(size_t slot) const noexcept {
        return isDefined(slot) ? &globalValues[slot] : nullptr;
    }

    // Runs (runs.cpp). A native function may start one inside another.
    static RubyBytecode compileScript(const ek::string& source, const ek::string& chunkName);
    RubyResult runBytecode(const RubyBytecode& bytecode);

    // Every call, of whatever kind of function (calls.cpp). The program and line are the caller's.
    RubyValue callValue(const ProgramPtr& program, const RubyValue& callee, const RubyValue* arguments,
                        size_t count, uint32_t line);

    ek::unordered_map<ek::string, size_t> globalSlots;
    ek::vector<RubyValue> globalValues;
    ek::vector<uint8_t> globalDefined;
    RubyVM* owner = nullptr;  // what native functions receive

private:
    // Calls leave the value stack and the call depth as they are when they throw. Whoever may catch the error
    // holds a checkpoint, which puts both back.
    class Checkpoint {
    public:
        explicit Checkpoint(Impl& machine) noexcept
            : machine(machine), mark(machine.stack.mark()), callDepth(machine.callDepth) {}

        ~Checkpoint() {
            machine.stack.unwindTo(mark);
            machine.callDepth = callDepth;
        }

    private:
        Impl& machine;
        ValueStack::Mark mark;
        size_t callDepth;
    };

    static constexpr size_t kMaxCallDepth = 10'000;
    // A nested run keeps a whole program in memory, so it counts for several calls.
    static constexpr size_t kCallDepthOfRun = 8;

    void bindDefaults();

    // globals.cpp
    bool isDefined(size_t slot) const noexcept { return slot < globalDefined.size() && globalDefined[slot]; }
    const RubyValue& readGlobal(const ek::shared_string& name, size_t& cachedSlot, const Program& program,
                                uint32_t line) const;
    void writeGlobal(const ek::shared_string& name, size_t& cachedSlot, const RubyValue& value);

    // dispatch.cpp
    RubyValue executeFunction(const ProgramPtr& program, int functionIndex, const RubyValue* arguments,
                              size_t count);
    RubyValue& runFrame(Frame& frame);

    // instructions.cpp
    size_t performInstruction(Frame& frame);
    size_t operandCount(const Frame& frame) const noexcept { return stack.top - frame.operands; }
    const RubyValue* requireOperands(const Frame& frame, size_t count) const;
    RubyValue popStack(const Frame& frame);
    void loadName(const Frame& frame);
    void storeName(const Frame& frame);
    size_t jumpTarget(const Frame& frame, const char* rangeMessage) const;
    void performCall(const Frame& frame);
    void defineFunction(const Frame& frame);
    void makeArray(const Frame& frame);

    // concatenation.cpp
    void performAdd(Frame& frame);
    void growString(const Frame& frame, RubyValue& head, ek::string_view middle, RubyValue& last);
    RubyValue* assignmentTarget(const Frame& frame, size_t index);

    // calls.cpp
    RubyValue callNative(const ProgramPtr& program, const RubyFunctionHandle& handle,
                         const RubyValue* arguments, size_t count, uint32_t line);
    RubyValue callCallback(const NativeFunction& callback, const RubyValue* arguments, size_t count);
    RubyValue callProtected(const ProgramPtr& program, const RubyValue* arguments, size_t count,
                            uint32_t line);
    RubyValue attemptCall(const ProgramPtr& program, const RubyValue& callee, const RubyValue* arguments,
                          size_t count, uint32_t line);

    // fast_evaluation.cpp
    class FastCall;
    RubyValue executeFastFunction(const ProgramPtr& program, const CompiledFunction& function,
                                  const RubyValue* arguments, size_t count);
    RubyValue evaluateFastNode(const ProgramPtr& program, const CompiledFunction& function, int node,
                               const RubyValue* arguments);
    void raiseGuardMessage(const ProgramPtr& program, const CompiledFunction& function);

    ValueStack stack;
    size_t callDepth = 0;
    RubyValue::Array spareArguments;  // the storage of a native call's arguments, kept for the next call
};

// "function 'f' expected 2 arguments but received 1"
ek::string describeArgumentMismatch(const CompiledFunction& function, size_t count);
[[noreturn]] void failArgumentMismatch(const Program& program, const CompiledFunction& function,
                                       size_t count);

}  // namespace eskarn::ruby
