// A compiled program: its prepared lines, and their block structure as tables.
//
// Instructions hold no expressions; each names a line or a block to run. Every block is a chunk, numbered
// before the blocks inside it. A program read from a file promises none of this, so the executor checks each
// index as it uses it.
#pragma once

#include "script/core/callable.h"
#include "script/core/parsed_line.h"

namespace eskarn::script {

enum class BytecodeOpcode : uint8_t {
    RunLine,              // a: line
    RunSimpleAssignment,  // a: line
    IfGroup,              // a: index into ifGroups, and likewise for the next five
    WhileLoop,
    RepeatLoop,
    NumericFor,
    GenericFor,
    FunctionDecl,
    Return,  // a: line
    Break,   // a: line
};

inline constexpr BytecodeOpcode kLastBytecodeOpcode = BytecodeOpcode::Break;

struct Instruction {
    bool isPlainStatement() const {
        return op == BytecodeOpcode::RunLine || op == BytecodeOpcode::RunSimpleAssignment;
    }

    BytecodeOpcode op = BytecodeOpcode::RunLine;
    uint32_t a = 0;
    uint32_t b = 0;  // unused, but kept in files
};

struct BytecodeChunk {
    uint32_t firstInstruction = 0;
    uint32_t instructionCount = 0;
    bool hasLocals = false;
};

struct BytecodeIfBranch {
    uint32_t line = 0;
    uint32_t bodyChunk = 0;
    bool isElse = false;

    static constexpr uint32_t kNoReturn = UINT32_MAX;
    uint32_t returnLine = kNoReturn;  // when the body is that one `return`; derived, and not stored in files
};

struct BytecodeIfGroup {
    ek::vector<BytecodeIfBranch> branches;
};

struct BytecodeWhileLoop {
    uint32_t line = 0;
    uint32_t bodyChunk = 0;
};

struct BytecodeRepeatLoop {
    uint32_t untilLine = 0;  // whichever line closes the block; it may be an `end`
    uint32_t bodyChunk = 0;
};

struct BytecodeForLoop {
    uint32_t line = 0;
    uint32_t bodyChunk = 0;
};

struct BytecodeFunctionDecl : ScriptOrigin {
    uint32_t declLine = 0;
    uint32_t bodyChunk = 0;
    uint32_t bodyStartLine = 0;
    uint32_t endLine = 0;
};

struct BytecodeProgram : ScriptOrigin {
    static constexpr uint16_t kCurrentVersion = 6;

    bool holdsInstructionsOf(const BytecodeChunk& chunk) const {
        return uint64_t{chunk.firstInstruction} + chunk.instructionCount <= instructions.size();
    }
    ek::span<const Instruction> instructionsOf(const BytecodeChunk& chunk) const {
        return {instructions.data() + chunk.firstInstruction, chunk.instructionCount};
    }

    // Whether the chunk is simple enough to run as part of the one that holds it.
    bool isInlineChunk(size_t chunk) const {
        return chunk < inlineChunkStates.size() && inlineChunkStates[chunk];
    }
    void findInlineChunks();

    uint16_t version = kCurrentVersion;
    ek::vector<ParsedScriptLine> lines;
    ek::vector<Instruction> instructions;
    ek::vector<BytecodeChunk> chunks;  // chunk 0 is the top level
    ek::vector<BytecodeIfGroup> ifGroups;
    ek::vector<BytecodeWhileLoop> whileLoops;
    ek::vector<BytecodeRepeatLoop> repeatLoops;
    ek::vector<BytecodeForLoop> numericForLoops;
    ek::vector<BytecodeForLoop> genericForLoops;
    ek::vector<BytecodeFunctionDecl> functionDecls;
    ek::vector<uint8_t> inlineChunkStates;  // derived; not stored in files
};

// Fills the tables of a program that has its lines and origin. Throws for a block that is never closed.
void compileBytecodeChunks(BytecodeProgram& program);

}  // namespace eskarn::script
