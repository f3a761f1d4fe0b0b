// Turns the block structure of prepared lines into chunks and tables. It never looks inside an expression.
#include "script/core/errors.h"
#include "script/exec/bytecode.h"

namespace eskarn::script {
namespace {

using enum BytecodeOpcode;

uint32_t narrow(size_t index) {
    return static_cast<uint32_t>(index);
}

template <typename Record>
Instruction record(BytecodeOpcode op, ek::vector<Record>& table, Record entry) {
    table.push_back(ek::move(entry));
    return {op, narrow(table.size() - 1)};
}

size_t requireClosingLine(const ParsedScriptLine& head) {
    if (head.endLine != ParsedScriptLine::kNoLine) return head.endLine;
    if (head.kind == ScriptLineKind::Repeat) fail("Missing 'until' for repeat block");
    const ek::string_view block = head.isFunctionDeclaration() ? "function" : head.tokenAt(0);
    fail("Missing 'end' for " + ek::string(block), " block");
}

class Compiler {
public:
    explicit Compiler(BytecodeProgram& program) : program_(program), lines_(program.lines) {}

    // A chunk is numbered before the blocks inside it, but its instructions follow theirs.
    uint32_t compileBytecodeChunk(size_t start, size_t end) {
        checkStackRoom();
        const size_t index = program_.chunks.size();
        program_.chunks.emplace_back();
        ek::vector<Instruction> code;
        bool hasLocals = false;
        for (size_t i = start; i < end; ++i) {
            const ParsedScriptLine& line = lines_[i];
            if (line.kind == ScriptLineKind::Empty || line.closesBlock()) continue;
            hasLocals |= line.scopeTarget == ScopeTarget::Block;
            code.push_back(compileStatement(i));
            if (line.endLine != ParsedScriptLine::kNoLine) i = line.endLine;
        }
        program_.chunks[index] = {narrow(program_.instructions.size()), narrow(code.size()), hasLocals};
        for (const Instruction& instruction : code) program_.instructions.push_back(instruction);
        return narrow(index);
    }

private:
    Instruction compileStatement(size_t index) {
        const ParsedScriptLine& line = lines_[index];
        switch (line.kind) {
            case ScriptLineKind::Statement:
                return {line.isSimpleAssignment() ? RunSimpleAssignment : RunLine, narrow(index)};
            case ScriptLineKind::Return: return {Return, narrow(index)};
            case ScriptLineKind::Break: return {Break, narrow(index)};
            case ScriptLineKind::If: return compileIfGroup(index);
            default: return compileBlock(index);
        }
    }

    Instruction compileIfGroup(size_t head) {
        requireClosingLine(lines_[head]);
        BytecodeIfGroup group;
        for (; head != ParsedScriptLine::kNoLine; head = lines_[head].nextBranch) {
            const uint32_t body = compileBytecodeChunk(head + 1, lines_[head].branchEnd());
            group.branches.push_back({narrow(head), body, lines_[head].kind == ScriptLineKind::Else});
            const auto code = program_.instructionsOf(program_.chunks[body]);
            if (code.size() == 1 && code[0].op == Return) group.branches.back().returnLine = code[0].a;
        }
        return record(IfGroup, program_.ifGroups, ek::move(group));
    }

    // A loop or a function.
    Instruction compileBlock(size_t index) {
        const ParsedScriptLine& head = lines_[index];
        const uint32_t end = narrow(requireClosingLine(head));
        const uint32_t line = narrow(index);
        const uint32_t body = compileBytecodeChunk(index + 1, end);
        switch (head.kind) {
            case ScriptLineKind::While: return record(WhileLoop, program_.whileLoops, {line, body});
            case ScriptLineKind::Repeat: return record(RepeatLoop, program_.repeatLoops, {end, body});
            case ScriptLineKind::For:
                return head.isNumericFor() ? record(NumericFor, program_.numericForLoops, {line, body})
                                           : record(GenericFor, program_.genericForLoops, {line, body});
            default:
                const ScriptOrigin& origin = program_;
                return record(FunctionDecl, program_.functionDecls, {origin, line, body, line + 1, end});
        }
    }

    BytecodeProgram& program_;
    const ek::vector<ParsedScriptLine>& lines_;
};

bool canRunInline(const BytecodeProgram& program, const Instruction& instruction) {
    const auto hasInlineBody = [&](const auto& loops) {
        return instruction.a < loops.size() && program.isInlineChunk(loops[instruction.a].bodyChunk);
    };
    switch (instruction.op) {
        case WhileLoop: return hasInlineBody(program.whileLoops);
        case RepeatLoop: return hasInlineBody(program.repeatLoops);
        case NumericFor: return hasInlineBody(program.numericForLoops);
        case IfGroup:
            if (instruction.a >= program.ifGroups.size()) return false;
            for (const BytecodeIfBranch& branch : program.ifGroups[instruction.a].branches) {
                if (!program.isInlineChunk(branch.bodyChunk)) return false;
            }
            return true;
        default: return instruction.isPlainStatement() || instruction.op == Break;
    }
}

}  // namespace

void compileBytecodeChunks(BytecodeProgram& program) {
    Compiler(program).compileBytecodeChunk(0, program.lines.size());
    program.findInlineChunks();
}

// From the last chunk to the first, so that bodies are judged before the chunks that hold them.
void BytecodeProgram::findInlineChunks() {
    inlineChunkStates.clear();
    inlineChunkStates.resize(chunks.size());
    for (size_t index = chunks.size(); index-- > 0;) {
        if (chunks[index].hasLocals || !holdsInstructionsOf(chunks[index])) continue;
        bool qualifies = true;
        for (const Instruction& instruction : instructionsOf(chunks[index])) {
            qualifies = qualifies && canRunInline(*this, instruction);
        }
        inlineChunkStates[index] = qualifies;
    }
}

}  // namespace eskarn::script
