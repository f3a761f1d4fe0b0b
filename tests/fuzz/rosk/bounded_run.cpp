// The machine has no notion of a time limit, so the program gets one: a call of a host function is spliced in
// front of each call and each backward jump, and that function ends the run when the budget is spent.
#include "tests/fuzz/rosk/bounded_run.h"

#include <vector>

#include "rosk/image.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

namespace eskarn::ruby {
namespace {

constexpr int kCallBudget = 200;
constexpr int kLoopBudget = 12;  // small, since a turn of a loop can multiply the size of a value
constexpr size_t kMemoryBudget = 1 << 20;
constexpr size_t kLargestAllocation = 32 << 20;
constexpr char kCallMeter[] = "(call)";
constexpr char kLoopMeter[] = "(loop)";

struct BudgetSpent {};  // not an ek::exception, so pcall lets it through

bool isJump(const Instruction& instruction) {
    return instruction.op == OpCode::Jump || instruction.op == OpCode::JumpIfFalse;
}

// The meters' names are the two constants from `meters` on. A bad jump target stays bad.
void meterFunction(CompiledFunction& function, int32_t meters) {
    ek::vector<Instruction> code;
    std::vector<int32_t> newIndex;
    for (Instruction instruction : function.instructions) {
        const bool isLoop = isJump(instruction) && instruction.a <= std::ssize(newIndex);
        newIndex.push_back(code.size());
        if (isLoop || instruction.op == OpCode::Call) {
            code.push_back({OpCode::LoadName, meters + isLoop, 0, 0});
            code.push_back({OpCode::Call, 0, 0, 0});
            code.push_back({OpCode::Pop, 0, 0, 0});
        }
        code.push_back(instruction);
    }
    newIndex.push_back(code.size());
    for (Instruction& instruction : code) {
        if (isJump(instruction))
            instruction.a = function.isJumpTarget(instruction.a) ? newIndex[instruction.a] : -1;
    }
    function.instructions = ek::move(code);
}

Program meteredProgram(const RubyBytecode& image) {
    Program program = deserializeProgram(image);
    const auto meters = static_cast<int32_t>(program.constants.size());
    program.constants.push_back(kCallMeter);
    program.constants.push_back(kLoopMeter);
    for (CompiledFunction& function : program.functions) {
        if (function.fastMode == FastMode::None) meterFunction(function, meters);
    }
    finalizeProgramMetadata(program);
    return program;
}

void bindMeter(RubyVM& vm, const char* name, int budget) {
    const size_t memoryLimit = host::heap_bytes_in_use() + kMemoryBudget;
    vm.bindFunction(name, [=](RubyVM&, const ek::vector<RubyValue>&) mutable {
        if (--budget < 0 || host::heap_bytes_in_use() > memoryLimit) throw BudgetSpent();
        return RubyValue();
    });
}

RubyValue loadMetered(RubyVM& vm, const ek::vector<RubyValue>& args) {
    const RubyBytecode image = vm.compileScript(args.empty() ? "" : args[0].toString(), "loaded");
    return makeFunctionValue(
        makeScriptFunction("loaded", 0, ek::make_shared<Program>(meteredProgram(image))));
}

}  // namespace

void runBounded(const RubyBytecode& image) {
    host::ProgramSandbox sandbox;
    sandbox.longest_log = 0;
    const host::AllocationLimit limit(kLargestAllocation);
    RubyVM vm;
    bindMeter(vm, kCallMeter, kCallBudget);
    bindMeter(vm, kLoopMeter, kLoopBudget);
    vm.bindFunction("load", loadMetered);
    try {
        vm.runBytecode(serializeProgram(meteredProgram(image))).value.toString();
    } catch (const BudgetSpent&) {
    }
}

}  // namespace eskarn::ruby
