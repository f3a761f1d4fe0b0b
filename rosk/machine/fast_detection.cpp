// Fast-path detection. It works on instructions, not source, so that a loaded image gets the same trees.
//
// Scripts can tell a guarded function from an ordinary one (see pcall), so the shapes accepted here are part
// of the language.
#include "rosk/machine/fast_detection.h"

#include "runtime/ek/algorithm.h"

namespace eskarn::ruby {
namespace {

// Runs the instructions on a stack of subtrees in place of values.
class TreeBuilder {
public:
    TreeBuilder(const CompiledFunction& function, ek::vector<FastNode>& nodes)
        : function(function), nodes(nodes) {}

    bool add(size_t index) {
        FastNode node;
        node.line = function.instructions[index].line;
        deepestChild = 0;
        if (!describe(index, node) || deepestChild == kMaxNesting) return false;
        stack.push_back({static_cast<int32_t>(nodes.size()), deepestChild + 1});
        nodes.push_back(ek::move(node));
        return true;
    }

    bool finish(int& root) const {
        if (stack.size() != 1) return false;
        root = stack.back().root;
        return true;
    }

private:
    struct Subtree {
        int32_t root;
        int depth;
    };

    bool describe(size_t index, FastNode& node) {
        const Instruction& instruction = function.instructions[index];
        switch (instruction.op) {
            case OpCode::PushConstant: node.operand = instruction.a; return true;
            case OpCode::LoadName:
                return describeName(instruction, function.instructionLocalSlots[index], node);
            case OpCode::MakeArray: return describeArray(instruction.a, node);
            default: return describeOperator(instruction.op, node);
        }
    }

    bool describeName(const Instruction& instruction, int32_t slot, FastNode& node) const {
        const bool isGlobal = slot == kNoLocalSlot;
        node.operandKind = isGlobal ? FastOperandKind::Global : FastOperandKind::Local;
        node.operand = isGlobal ? instruction.a : slot;
        return isGlobal || isIndexOf(slot, function.parameters);
    }

    bool describeArray(int32_t count, FastNode& node) {
        if (count < 0 || static_cast<size_t>(count) > stack.size()) return false;
        node.kind = FastNodeKind::MakeArray;
        node.elements.resize(count);
        while (count-- > 0) node.elements[count] = popChild();
        return true;
    }

    bool describeOperator(OpCode op, FastNode& node) {
        if (op < OpCode::Add || op > OpCode::GreaterEqual) return false;
        const bool isUnary = op == OpCode::Negate || op == OpCode::Not;
        if (stack.size() < (isUnary ? 1 : 2)) return false;
        node.kind = static_cast<FastNodeKind>(static_cast<int>(op) - kFastKindToOpCode);
        if (!isUnary) node.right = popChild();
        node.left = popChild();
        return true;
    }

    int32_t popChild() {
        const Subtree child = stack.back();
        stack.pop_back();
        deepestChild = ek::max(deepestChild, child.depth);
        return child.root;
    }

    const CompiledFunction& function;
    ek::vector<FastNode>& nodes;
    ek::vector<Subtree> stack;
    int deepestChild = 0;
};

// What `then error("text") end` compiles to. Both jumps land just behind it.
constexpr OpCode kGuardBranch[] = {OpCode::JumpIfFalse, OpCode::LoadName, OpCode::PushConstant,
                                   OpCode::Call,        OpCode::Pop,      OpCode::Jump};
constexpr size_t kGuardBranchLength = sizeof kGuardBranch / sizeof kGuardBranch[0];

// The message of the guard's branch at `start`, or null when something else stands there.
const ek::shared_string* guardMessage(const CompiledFunction& function, const Program& program,
                                      size_t start) {
    const Instruction* branch = &function.instructions[start];
    for (size_t i = 0; i < kGuardBranchLength; ++i) {
        if (branch[i].op != kGuardBranch[i]) return nullptr;
    }
    const Instruction &skip = branch[0], &callee = branch[1], &message = branch[2];
    const Instruction &call = branch[3], &leave = branch[5];
    const auto behind = static_cast<int32_t>(start + kGuardBranchLength);
    if (skip.a != behind || leave.a != behind || call.a != 1) return nullptr;

    const ek::shared_string* name = getStringConstantPtr(program, callee.a);
    return name && name->view() == "error" ? getStringConstantPtr(program, message.a) : nullptr;
}

bool detectExpression(CompiledFunction& function, const Program& program, size_t last) {
    ek::vector<FastNode> nodes;
    if (!buildFastExpressionRange(function, program, 0, last, nodes, function.fastResultNode)) return false;
    function.fastMode = FastMode::Expression;
    function.fastNodes = ek::move(nodes);
    return true;
}

// A further jump needs no test of its own: it would lie in one of the two ranges and make that unfit.
void detectGuarded(CompiledFunction& function, const Program& program, size_t last) {
    size_t branch = 0;
    while (branch < last && function.instructions[branch].op != OpCode::JumpIfFalse) ++branch;
    const size_t resultStart = branch + kGuardBranchLength;
    if (resultStart >= last) return;

    const ek::shared_string* message = guardMessage(function, program, branch);
    ek::vector<FastNode> nodes;
    int guard = kNoFastNode;
    int result = kNoFastNode;
    if (!message || !buildFastExpressionRange(function, program, 0, branch, nodes, guard) ||
        !buildFastExpressionRange(function, program, resultStart, last, nodes, result)) {
        return;
    }
    function.fastMode = FastMode::Guarded;
    function.fastNodes = ek::move(nodes);
    function.fastGuardNode = guard;
    function.fastResultNode = result;
    function.fastGuardMessage = message->view();
}

}  // namespace

bool buildFastExpressionRange(const CompiledFunction& function, const Program&, size_t begin, size_t end,
                              ek::vector<FastNode>& nodes, int& root) {
    TreeBuilder builder(function, nodes);
    for (size_t index = begin; index < end; ++index) {
        if (!builder.add(index)) return false;
    }
    return builder.finish(root);
}

void detectFastMode(CompiledFunction& function, const Program& program, bool isMain) {
    function.fastMode = FastMode::None;
    function.fastNodes.clear();
    function.fastResultNode = kNoFastNode;
    function.fastGuardNode = kNoFastNode;
    function.fastGuardMessage.clear();

    if (isMain || function.instructions.empty() || function.instructions.back().op != OpCode::Return) return;
    const size_t last = function.instructions.size() - 1;
    if (!detectExpression(function, program, last)) detectGuarded(function, program, last);
}

}  // namespace eskarn::ruby
