// One turn of a decay function.
#include "script/exec/coroutine.h"
#include "script/exec/loops.h"
#include "script/exec/statements.h"

namespace eskarn::script {
namespace {

class Turn {
public:
    Turn(EskarnScript& vm, CoroutineState& state)
        : vm_(vm),
          state_(state),
          callable_(state.callable.asFunction()),
          lines_(callable_.program->lines),
          frames_(state.frames) {}

    bool run() {
        if (frames_.empty()) enterFunction();
        while (!frames_.empty()) {
            if (frames_.back().kind != CoroutineFrameKind::Block) {
                continueLoop();
            } else if (stepBlock()) {
                break;
            }
        }
        return frames_.empty();
    }

private:
    // Not when it is started: until then its predecessor's names may still be bound in the same lane.
    void enterFunction() {
        const Arguments arguments = asArguments(state_.arguments);
        vm_.pushOrigin(callable_);
        vm_.scopes.bindParameters(callable_.parameterNames, arguments);
        if (callable_.isVariadic) vm_.varargStack.push_back(extraArguments(callable_, arguments));
        pushCoroutineBlockFrame(callable_.bodyStartLine, callable_.bodyEndLine);
    }

    CoroutineFrame& pushCoroutineLoopFrame(CoroutineFrameKind kind, size_t head) {
        CoroutineFrame& frame = frames_.emplace_back();
        frame.kind = kind;
        frame.loopLine = head;
        frame.endLine = lines_[head].endLine;
        return frame;
    }

    void pushCoroutineBlockFrame(size_t start, size_t end) {
        CoroutineFrame& frame = frames_.emplace_back();
        frame.nextLine = start;
        frame.endLine = end;
        vm_.scopes.push(ScopeStack::Kind::Block);
    }

    void popCoroutineFrame() {
        const CoroutineFrameKind kind = frames_.back().kind;
        if (kind != CoroutineFrameKind::While && kind != CoroutineFrameKind::Repeat) vm_.scopes.pop();
        frames_.pop_back();
    }

    const ParsedScriptLine& fetchLine(size_t index) {
        vm_.setCurrentLine(lines_[index]);
        return lines_[index];
    }

    // Takes one line of the innermost block. True when it was a statement, which ends the turn.
    bool stepBlock() {
        CoroutineFrame& block = frames_.back();
        if (block.nextLine >= block.endLine) {
            popCoroutineFrame();
            return false;
        }
        const size_t index = block.nextLine++;
        const ParsedScriptLine& line = fetchLine(index);
        if (line.kind == ScriptLineKind::Empty || line.closesBlock()) return false;

        if (line.kind == ScriptLineKind::Statement) {
            Variable unused;
            executeStatement(vm_, line, unused);
        } else if (line.isFunctionDeclaration()) {
            block.nextLine = declareWalkedFunction(vm_, callable_.program, index);
        } else if (line.kind == ScriptLineKind::Return) {
            frames_.clear();  // its values have no taker, and are not even evaluated
        } else if (line.kind == ScriptLineKind::Break) {
            leaveInnermostLoop();
        } else {
            block.nextLine = findMatchingEnd(line) + 1;
            enterCompound(index);
            return false;
        }
        return true;
    }

    void leaveInnermostLoop() {
        while (!frames_.empty() && frames_.back().kind == CoroutineFrameKind::Block) popCoroutineFrame();
        if (frames_.empty()) fail(kBreakOutsideLoop);
        popCoroutineFrame();
    }

    void enterCompound(size_t index) {
        const ParsedScriptLine& head = lines_[index];
        if (head.kind == ScriptLineKind::If) {
            const size_t branch = findTakenBranch(vm_, lines_, index);
            if (branch != ParsedScriptLine::kNoLine)
                pushCoroutineBlockFrame(branch + 1, lines_[branch].branchEnd());
        } else if (head.kind == ScriptLineKind::While) {
            pushCoroutineLoopFrame(CoroutineFrameKind::While, index);
        } else if (head.kind == ScriptLineKind::Repeat) {
            pushCoroutineLoopFrame(CoroutineFrameKind::Repeat, index);
            pushCoroutineBlockFrame(index + 1, head.endLine);
        } else {
            enterFor(index);
        }
    }

    void enterFor(size_t index) {
        const ParsedScriptLine& head = lines_[index];
        if (head.isNumericFor()) {
            const LoopCounter counter(vm_, head, Executor::DecayTurn);
            pushCoroutineLoopFrame(CoroutineFrameKind::NumericFor, index).counter = counter;
        } else {
            RowSource source(vm_, head, Executor::DecayTurn);
            CoroutineFrame& frame = pushCoroutineLoopFrame(CoroutineFrameKind::GenericFor, index);
            frame.loopNames = source.names();
            for (ek::vector<Variable> row; source.next(row);) {
                if (!frame.rows.try_grow(frame.rows.size() + row.size()))
                    fail("out of memory while copying rows");
                for (Variable& value : row) frame.rows.push_back(ek::move(value));
            }
        }
        vm_.scopes.push(ScopeStack::Kind::Function);
    }

    void continueLoop() {
        CoroutineFrame& loop = frames_.back();
        if (prepareIteration(loop)) {
            pushCoroutineBlockFrame(loop.loopLine + 1, loop.endLine);
        } else {
            popCoroutineFrame();
        }
    }

    // False when the loop is over.
    bool prepareIteration(CoroutineFrame& loop) {
        if (loop.kind == CoroutineFrameKind::While)
            return evaluateLineCondition(vm_, fetchLine(loop.loopLine), "while");
        if (loop.kind == CoroutineFrameKind::Repeat)
            return !evaluateLineCondition(vm_, fetchLine(loop.endLine), "until");
        if (loop.kind == CoroutineFrameKind::NumericFor) {
            int value = 0;
            if (!loop.counter.next(value)) return false;
            vm_.scopes.bind(lines_[loop.loopLine].nameAt(1), ScopeTarget::Function) = Variable(value);
            return true;
        }
        if (loop.nextRowStart == loop.rows.size()) return false;
        vm_.scopes.resetNewestScope();
        bindLoopVariables(vm_, loop.loopNames, &loop.rows[loop.nextRowStart]);
        loop.nextRowStart += loop.loopNames.size();
        return true;
    }

    EskarnScript& vm_;
    CoroutineState& state_;
    const ScriptCallable& callable_;
    const ek::vector<ParsedScriptLine>& lines_;
    ek::vector<CoroutineFrame>& frames_;
};

}  // namespace

bool executeCoroutineTurn(EskarnScript& vm, CoroutineState& state) {
    return Turn(vm, state).run();
}

}  // namespace eskarn::script
