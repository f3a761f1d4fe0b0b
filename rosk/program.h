// A compiled chunk: one table of constants and a list of functions for the stack machine.
//
// A program may come from a damaged image, so nothing that runs one trusts an operand.
#pragma once

#include <stdint.h>

#include "rosk/machine/steps.h"
#include "rosk/value.h"

namespace eskarn::ruby {

// The numbers are stored in images, and the reader refuses an image with any other.
enum class OpCode : uint8_t {
    PushConstant,  // a: constant
    LoadName,      // a: string constant
    StoreName,     // a: string constant; the value stays on the stack
    Pop,           // the last value popped is the result of a function that runs off its end
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Negate,
    Not,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    And,
    Or,
    Jump,            // a: target, at most the instruction count
    JumpIfFalse,     // a: target
    Call,            // a: argument count; the callee lies below the arguments
    DefineFunction,  // a: string constant, b: function index
    Return,
    MakeArray,  // a: element count
    Index,
};

inline constexpr OpCode kLastOpCode = OpCode::Index;

struct Instruction {
    OpCode op;
    int32_t a;
    int32_t b;
    uint32_t line;
};

constexpr int kMainFunction = 0;
constexpr int32_t kNoLocalSlot = -1;
constexpr int32_t kNoFastNode = -1;
constexpr size_t kNoGlobalSlot = ~size_t{0};

enum class FastMode : uint8_t {
    None,
    Expression,  // return EXPRESSION
    Guarded,     // if CONDITION then error("text") end; return EXPRESSION
};

enum class FastNodeKind : uint8_t {
    Value,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Negate,
    Not,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    MakeArray,
};

// The operator kinds, Add to GreaterEqual, are their instruction codes less this.
constexpr int kFastKindToOpCode = static_cast<int>(OpCode::Add) - static_cast<int>(FastNodeKind::Add);
static_assert(static_cast<int>(FastNodeKind::GreaterEqual) + kFastKindToOpCode ==
              static_cast<int>(OpCode::GreaterEqual));

enum class FastOperandKind : uint8_t { Constant, Local, Global };

// A node of the expression tree that stands in for the instructions of a very simple function.
struct FastNode {
    FastNodeKind kind = FastNodeKind::Value;
    FastOperandKind operandKind = FastOperandKind::Constant;
    int32_t operand = 0;  // constant, parameter slot, or the constant that names a global
    int32_t left = kNoFastNode;
    int32_t right = kNoFastNode;
    ek::vector<int32_t> elements;
    uint32_t line = 0;
    mutable size_t cachedGlobalSlot = kNoGlobalSlot;
};

struct CompiledFunction {
    ek::string name;
    ek::vector<ek::string> parameters;
    ek::vector<Instruction> instructions;

    // The rest is derived by finalizeProgramMetadata and never stored in an image.
    ek::vector<ek::string> localNames;
    ek::unordered_map<ek::string, int32_t> localSlots;
    ek::vector<int32_t> instructionLocalSlots;
    mutable ek::vector<size_t> globalSlotCache;  // per instruction, filled while the function runs
    FastMode fastMode = FastMode::None;
    ek::vector<FastNode> fastNodes;
    int32_t fastResultNode = kNoFastNode;
    int32_t fastGuardNode = kNoFastNode;
    ek::string fastGuardMessage;
    ek::vector<Step> steps;

    bool isJumpTarget(int32_t target) const noexcept {
        return target >= 0 && static_cast<size_t>(target) <= instructions.size();
    }

    // True for the StoreName and Pop that end an assignment statement.
    bool isAssignmentAt(size_t index) const noexcept {
        return index + 1 < instructions.size() && instructions[index].op == OpCode::StoreName &&
               instructions[index + 1].op == OpCode::Pop;
    }
};

struct Program {
    ek::string name;  // the chunk name, shown in front of run-time errors
    ek::vector<RubyValue> constants;
    ek::vector<CompiledFunction> functions;
};

// True when an operand names an element of the list.
template <typename T>
bool isIndexOf(int32_t operand, const ek::vector<T>& list) noexcept {
    return operand >= 0 && static_cast<size_t>(operand) < list.size();
}

// The string that a constant holds, or null when there is no such constant or it is of another kind.
const ek::shared_string* getStringConstantPtr(const Program& program, int32_t index) noexcept;

// The constant that a running instruction names; a run-time error at its line when there is none.
const RubyValue& requireConstant(const Program& program, int32_t index, uint32_t line);
const ek::shared_string& requireStringConstant(const Program& program, int32_t index, uint32_t line);

// Gives the name the next local slot, unless it has one.
void ensureLocalSlot(CompiledFunction& function, const ek::string& name);

// Derives everything that running needs and an image does not hold.
void finalizeProgramMetadata(Program& program);

}  // namespace eskarn::ruby
