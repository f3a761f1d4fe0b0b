// The tree-walking executor: runs prepared lines by following their block links. Every block has a scope,
// and every statement, compound or not, is followed by a decay turn.
#include "script/exec/loops.h"
#include "script/exec/statements.h"

namespace eskarn::script {
namespace {

using enum ScriptLineKind;

// Walks the prepared lines by recursion: runBlock takes them in order, execute picks the action
// for one line, and runIf and runLoop call runBlock again for the bodies. Early exits travel up as
// a BlockSignal, while the result lands in the one value_ that all nested blocks share.
class TreeWalk {
public:
    TreeWalk(EskarnScript& vm, const SharedProgram& program, size_t end, Variable& value)
        : vm_(vm), program_(program), lines_(program->lines), end_(end), value_(value) {}

    // On return `index` names the line that stopped the block: its closing line, the line that
    // gave the signal, or end_. runLoop relies on this.
    BlockSignal runBlock(size_t& index) {
        try {
            checkStackRoom();
            const ScopeGuard scope(vm_.scopes, ScopeStack::Kind::Block);
            // Drops what an earlier statement left, so a block that runs nothing yields an empty
            // Variable. An `if` with no taken branch never gets here and keeps the earlier value.
            value_ = Variable();
            BlockSignal signal = carryOn(vm_);
            while (signal == BlockSignal::None && index < end_) {
                const ParsedScriptLine& line = lines_[index];
                vm_.setCurrentLine(line);
                if (line.closesBlock()) break;
                size_t next = index + 1;
                if (line.kind != Empty) {
                    signal = execute(index, next);
                    vm_.serviceScheduledCoroutineTurnNoThrow();
                }
                if (signal == BlockSignal::None) index = next;
            }
            return signal;
        } catch (const ek::exception& error) {
            // A statement that throws skips the turn in the loop, so it is given here. Unwinding
            // has already closed the block's scope.
            vm_.serviceScheduledCoroutineTurnNoThrow();
            vm_.rethrowAsScriptError(error);
        }
    }

private:
    BlockSignal execute(size_t index, size_t& next) {
        const ParsedScriptLine& line = lines_[index];
        if (line.kind == Break) return BlockSignal::Break;
        if (line.kind == Return) {
            bool settledAsScalar = false;
            value_ = evaluateReturnValues(vm_, line, settledAsScalar);
            return BlockSignal::Return;
        }
        if (line.kind == Statement) {
            executeStatement(vm_, line, value_);
        } else if (line.isFunctionDeclaration()) {
            next = declareWalkedFunction(vm_, program_, index);
        } else {
            // Set before the body runs, because runIf and runLoop do not report where they
            // stopped. With `if` at index 4 and its `end` at 9, next is 10 whichever branch runs.
            next = findMatchingEnd(line) + 1;
            return line.kind == If ? runIf(index) : runLoop(index);
        }
        return carryOn(vm_);
    }

    // The `if` line stays current for the whole chain, so it is the one quoted when an `elseif` fails.
    BlockSignal runIf(size_t head) {
        size_t body = findTakenBranch(vm_, lines_, head);
        if (body == ParsedScriptLine::kNoLine || vm_.shouldAbortForSoftRaisedError()) return carryOn(vm_);
        // The index found is that of the branch line itself, so the body starts one further on.
        // The increment must come after the kNoLine test.
        return runBlock(++body);
    }

    BlockSignal runLoop(size_t index) {
        const ParsedScriptLine& head = lines_[index];
        const auto runBody = [&] {
            size_t stop = index + 1;
            const BlockSignal signal = runBlock(stop);
            // With `while` at index 3 and its `end` at 8, an `else` at 5 leaves stop at 5, which
            // is refused. After a signal the body may have stopped anywhere, so stop is not
            // compared.
            if (signal == BlockSignal::None && stop != head.endLine) rejectStrayClosingLine(head);
            return signal;
        };
        if (head.kind == While) return runWhileLoop(vm_, head, runBody);
        if (head.kind == Repeat) return runRepeatLoop(vm_, lines_[head.endLine], runBody);
        if (head.isNumericFor()) return runNumericFor(vm_, head, Executor::TreeWalker, runBody);
        return runGenericFor(vm_, head, Executor::TreeWalker, runBody);
    }

    // The body stopped early, at an `else` or `until` that belongs to nothing. A `for` loop does not mind.
    void rejectStrayClosingLine(const ParsedScriptLine& head) const {
        if (head.kind == While) vm_.throwError("Missing 'end' for while block", "end");
        if (head.kind == Repeat) vm_.throwError("repeat block did not terminate at matching until", "until");
    }

    EskarnScript& vm_;
    const SharedProgram& program_;
    const ek::vector<ParsedScriptLine>& lines_;
    // Exclusive, and it bounds nested blocks too.
    size_t end_;
    Variable& value_;
};

}  // namespace

BlockSignal executeParsedBlock(EskarnScript& vm, const SharedProgram& program, size_t& index, size_t end,
                               Variable& value) {
    return TreeWalk(vm, program, end, value).runBlock(index);
}

Variable invokeWalkedBody(EskarnScript& vm, const ScriptCallable& callable, Arguments arguments) {
    return invokeBody(vm, callable, arguments, [&](Variable& value) {
        // A local copy, since runBlock advances it and the next call must begin at the first line
        // again.
        size_t index = callable.bodyStartLine;
        return executeParsedBlock(vm, callable.program, index, callable.bodyEndLine, value);
    });
}

}  // namespace eskarn::script
