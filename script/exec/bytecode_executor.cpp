// The bytecode executor.
//
// A body runs either nested, with a scope for its locals and a decay turn after every instruction, or inline:
// as part of the chunk that holds it, with a turn only after its plain statements. Inline is for simple
// bodies while no block scope exists.
#include "script/exec/assignment.h"
#include "script/exec/loops.h"
#include "script/exec/statements.h"

namespace eskarn::script {
namespace {

template <typename Record>
const Record& checkedEntry(const ek::vector<Record>& table, size_t index, const char* message) {
    if (index >= table.size()) fail(message);
    return table[index];
}

// The instructions that recursive scripts live on are forced inline and the others kept out of line: a
// function that has anything to clean up registers an unwinding frame each time it is entered.
class BytecodeRun {
public:
    BytecodeRun(EskarnScript& vm, const SharedProgram& program, Variable& value)
        : vm_(vm), shared_(program), program_(*program), value_(value) {}

    // The one handler for a chunk and all the bodies in it. The caller pops the scopes that an error leaves.
    [[gnu::always_inline]] BlockSignal run(size_t chunk) {
        try {
            return runChunkNested(chunk);
        } catch (const ek::exception& error) {
            reportFailure(error);
        }
    }

private:
    static constexpr const char* kInvalidChunk = "Invalid bytecode chunk index";

    // Every instruction that the error ends, from the innermost outward, is still followed by its turn.
    [[noreturn, gnu::noinline]] void reportFailure(const ek::exception& error) {
        for (; openChunks_ != 0; --openChunks_) vm_.serviceScheduledCoroutineTurnNoThrow();
        vm_.rethrowAsScriptError(error);
    }

    [[gnu::noinline]] BlockSignal runChunkNested(size_t index) {
        checkStackRoom();
        const BytecodeChunk& chunk = checkedEntry(program_.chunks, index, kInvalidChunk);
        if (!program_.holdsInstructionsOf(chunk)) fail("Bytecode chunk range is out of bounds");
        if (chunk.hasLocals) vm_.scopes.push(ScopeStack::Kind::Block);
        ++openChunks_;
        value_ = Variable();
        BlockSignal signal = BlockSignal::None;
        for (const Instruction& instruction : program_.instructionsOf(chunk)) {
            signal = execute(instruction, index);
            vm_.serviceScheduledCoroutineTurnNoThrow();
            if (signal != BlockSignal::None) break;
        }
        --openChunks_;
        if (chunk.hasLocals) vm_.scopes.pop();
        return signal;
    }

    [[gnu::noinline]] BlockSignal runChunkInline(size_t index) {
        checkStackRoom();
        for (const Instruction& instruction : program_.instructionsOf(program_.chunks[index])) {
            const BlockSignal signal = execute(instruction, index);
            // An assignment that a soft error cut short gets no turn.
            if (instruction.isPlainStatement() &&
                (signal == BlockSignal::None || !vm_.currentLine->isAssignment())) {
                vm_.serviceScheduledCoroutineTurnNoThrow();
            }
            if (signal != BlockSignal::None) return signal;
        }
        return BlockSignal::None;
    }

    // Returns what runs the body once. Bodies are numbered after their holder, which rules out cycles.
    auto bodyRunner(size_t body, size_t holder) {
        if (body <= holder) fail(kInvalidChunk);
        const bool inlined = !vm_.scopes.hasBlockScope() && program_.isInlineChunk(body);
        return [ this, body, inlined ]() __attribute__((always_inline)) {
            return inlined ? runChunkInline(body) : runChunkNested(body);
        };
    }

    const ParsedScriptLine& lineAt(size_t index) const {
        return checkedEntry(program_.lines, index, "Bytecode line index out of range");
    }

    const ParsedScriptLine& fetchLine(size_t index) {
        const ParsedScriptLine& line = lineAt(index);
        vm_.setCurrentLine(line);
        return line;
    }

    [[gnu::always_inline]] BlockSignal execute(const Instruction& instruction, size_t chunk) {
        switch (instruction.op) {
            case BytecodeOpcode::RunLine: executeStatement(vm_, fetchLine(instruction.a), value_); break;
            case BytecodeOpcode::RunSimpleAssignment: runSimpleAssignment(fetchLine(instruction.a)); break;
            case BytecodeOpcode::IfGroup: return runIfGroup(instruction.a, chunk);
            case BytecodeOpcode::WhileLoop: return runWhile(instruction.a, chunk);
            case BytecodeOpcode::RepeatLoop: return runRepeat(instruction.a, chunk);
            case BytecodeOpcode::NumericFor: return runNumeric(instruction.a, chunk);
            case BytecodeOpcode::GenericFor: return runGeneric(instruction.a, chunk);
            case BytecodeOpcode::FunctionDecl: runDeclaration(instruction.a, chunk); break;
            case BytecodeOpcode::Return: return runReturn(instruction.a);
            case BytecodeOpcode::Break: fetchLine(instruction.a); return BlockSignal::Break;
        }
        return carryOn(vm_);
    }

    [[gnu::always_inline]] BlockSignal runReturn(size_t line) {
        bool settledAsScalar = false;
        value_ = evaluateReturnValues(vm_, fetchLine(line), settledAsScalar);
        return BlockSignal::Return;
    }

    // A body that only returns, as the base case of a recursion does, needs next to nothing of a nested run.
    [[gnu::always_inline]] BlockSignal runBranch(const BytecodeIfBranch& branch, size_t holder) {
        if (branch.returnLine == BytecodeIfBranch::kNoReturn || branch.bodyChunk <= holder)
            return bodyRunner(branch.bodyChunk, holder)();
        ++openChunks_;
        runReturn(branch.returnLine);
        --openChunks_;
        vm_.serviceScheduledCoroutineTurnNoThrow();
        return BlockSignal::Return;
    }

    void runSimpleAssignment(const ParsedScriptLine& line) {
        // A line from an ESBC file has lost its compiled value.
        if (!line.isSimpleAssignment()) return executeStatement(vm_, line, value_);
        executeSimpleAssignment(vm_, line);
        value_ = Variable();
    }

    [[gnu::always_inline]] BlockSignal runIfGroup(size_t index, size_t chunk) {
        const auto& group = checkedEntry(program_.ifGroups, index, "Bytecode if-group index out of range");
        for (const BytecodeIfBranch& branch : group.branches) {
            const ParsedScriptLine& line = fetchLine(branch.line);
            const bool taken = branch.isElse || evaluateLineCondition(vm_, line, "if");
            if (vm_.shouldAbortForSoftRaisedError()) break;
            if (taken) return runBranch(branch, chunk);
        }
        return carryOn(vm_);
    }

    [[gnu::noinline]] BlockSignal runWhile(size_t index, size_t chunk) {
        const auto& loop = checkedEntry(program_.whileLoops, index, "Bytecode while-loop index out of range");
        const ParsedScriptLine& head = fetchLine(loop.line);
        return runWhileLoop(vm_, head, bodyRunner(loop.bodyChunk, chunk));
    }

    [[gnu::noinline]] BlockSignal runRepeat(size_t index, size_t chunk) {
        const auto& loop =
            checkedEntry(program_.repeatLoops, index, "Bytecode repeat-loop index out of range");
        return runRepeatLoop(vm_, lineAt(loop.untilLine), bodyRunner(loop.bodyChunk, chunk));
    }

    [[gnu::noinline]] BlockSignal runNumeric(size_t index, size_t chunk) {
        const auto& loop =
            checkedEntry(program_.numericForLoops, index, "Bytecode numeric-for index out of range");
        const ParsedScriptLine& head = fetchLine(loop.line);
        return runNumericFor(vm_, head, Executor::Bytecode, bodyRunner(loop.bodyChunk, chunk));
    }

    [[gnu::noinline]] BlockSignal runGeneric(size_t index, size_t chunk) {
        const auto& loop =
            checkedEntry(program_.genericForLoops, index, "Bytecode generic-for index out of range");
        const ParsedScriptLine& head = fetchLine(loop.line);
        return runGenericFor(vm_, head, Executor::Bytecode, bodyRunner(loop.bodyChunk, chunk));
    }

    [[gnu::noinline]] void runDeclaration(size_t index, size_t chunk) {
        const auto& declaration =
            checkedEntry(program_.functionDecls, index, "Bytecode function-declaration index out of range");
        const ParsedScriptLine& line = fetchLine(declaration.declLine);
        if (declaration.bodyChunk <= chunk || declaration.bodyChunk == ScriptCallable::kNoChunk)
            fail(kInvalidChunk);
        declareFunction(vm_, line,
                        {shared_, declaration.bodyChunk, declaration.bodyStartLine, declaration.endLine},
                        declaration);
    }

    EskarnScript& vm_;
    const SharedProgram& shared_;
    const BytecodeProgram& program_;
    Variable& value_;
    size_t openChunks_ = 0;  // nested runs in progress
};

}  // namespace

BlockSignal executeBytecodeChunk(EskarnScript& vm, const SharedProgram& program, size_t chunk,
                                 Variable& value) {
    const ek::scope_exit popScopes([&vm, depth = vm.scopes.depth()] { vm.scopes.popTo(depth); });
    return BytecodeRun(vm, program, value).run(chunk);
}

Variable invokeChunk(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments) {
    return invokeBody(
        vm, callable, arguments, [&](Variable & value) __attribute__((always_inline)) {
            return BytecodeRun(vm, callable.program, value).run(callable.chunkIndex);
        });
}

Variable invokeHeldChunk(EskarnScript& vm, Variable callee, Arguments arguments) {
    const ScriptCallable& callable = callee.asFunction();
    return invokeBody(
        vm, callable, arguments, [&](Variable & value) __attribute__((always_inline)) {
            return BytecodeRun(vm, callable.program, value).run(callable.chunkIndex);
        });
}

}  // namespace eskarn::script
