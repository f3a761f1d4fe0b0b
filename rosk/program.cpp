// Decides where each variable lives: a function's parameters and the names that it assigns are its locals.
// The main function has none, so every name in it is global.
#include "rosk/program.h"

#include "rosk/errors.h"
#include "rosk/machine/fast_detection.h"

namespace eskarn::ruby {
namespace {

// For parameters a, b, a and an assignment to c, localNames becomes a, b, a, c, while localSlots
// maps a to 0, b to 1 and c to 3.
void assignLocalSlots(CompiledFunction& function, const Program& program) {
    // Argument i is stored in slot i, so a repeated parameter takes a slot too; its name means the first.
    for (const ek::string& parameter : function.parameters) {
        if (function.localSlots.find(parameter) == function.localSlots.end()) {
            ensureLocalSlot(function, parameter);
        } else {
            function.localNames.push_back(parameter);
        }
    }
    // One StoreName anywhere makes the name local in the whole function, even for a load that
    // stands before it or when the store is never reached.
    for (const Instruction& instruction : function.instructions) {
        if (instruction.op != OpCode::StoreName) continue;
        // An operand that names no string constant gets no slot and raises no error here.
        if (const auto* name = getStringConstantPtr(program, instruction.a)) {
            ensureLocalSlot(function, name->view());
        }
    }
}

// Gives kNoLocalSlot for instructions that name no variable, for damaged operands, and for names
// that are not local to the function.
int32_t localSlotOf(const Instruction& instruction, const CompiledFunction& function,
                    const Program& program) {
    if (instruction.op != OpCode::LoadName && instruction.op != OpCode::StoreName) return kNoLocalSlot;
    const auto* name = getStringConstantPtr(program, instruction.a);
    if (!name) return kNoLocalSlot;
    const auto entry = function.localSlots.find(name->view());
    return entry == function.localSlots.end() ? kNoLocalSlot : entry->second;
}

void resolveNames(CompiledFunction& function, const Program& program, bool isMain) {
    // Emptied first, so that resolving a function again does not add to its old slots.
    function.localNames.clear();
    function.localSlots.clear();
    if (!isMain) assignLocalSlots(function, program);

    function.globalSlotCache.assign(function.instructions.size(), kNoGlobalSlot);
    function.instructionLocalSlots.clear();
    function.instructionLocalSlots.reserve(function.instructions.size());
    // This needs its own pass after all slots are assigned, since a load may come before the store
    // that makes its name local. Every instruction adds one entry, so entry i belongs to
    // instruction i.
    for (const Instruction& instruction : function.instructions) {
        function.instructionLocalSlots.push_back(localSlotOf(instruction, function, program));
    }
}

}  // namespace

const ek::shared_string* getStringConstantPtr(const Program& program, int32_t index) noexcept {
    if (!isIndexOf(index, program.constants)) return nullptr;
    const RubyValue& constant = program.constants[index];
    return constant.isString() ? &constant.storage.string : nullptr;
}

// The reference points into the constant table and holds only as long as that list is not changed.
const RubyValue& requireConstant(const Program& program, int32_t index, uint32_t line) {
    if (!isIndexOf(index, program.constants)) runtimeError(program, line, "constant index is out of range");
    return program.constants[index];
}

const ek::shared_string& requireStringConstant(const Program& program, int32_t index, uint32_t line) {
    const RubyValue& constant = requireConstant(program, index, line);
    if (!constant.isString()) runtimeError(program, line, "constant is not a string");
    return constant.storage.string;
}

void ensureLocalSlot(CompiledFunction& function, const ek::string& name) {
    if (function.localSlots.find(name) != function.localSlots.end()) return;
    // The size is read before the name is added, so it is the index that the name is about to get.
    function.localSlots[name] = static_cast<int32_t>(function.localNames.size());
    function.localNames.push_back(name);
}

// The order matters: planSteps needs the local slots that resolveNames assigns. All of this is
// derived from the instructions and constants, so it must be run again if they change.
void finalizeProgramMetadata(Program& program) {
    for (CompiledFunction& function : program.functions) {
        // Compared by address, which works because the loop holds a reference. With no functions
        // the body never runs, so the first one is not looked up in an empty list.
        const bool isMain = &function == &program.functions[kMainFunction];
        resolveNames(function, program, isMain);
        detectFastMode(function, program, isMain);
        function.steps = planSteps(function, program);
    }
}

}  // namespace eskarn::ruby
