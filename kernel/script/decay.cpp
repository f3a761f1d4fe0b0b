// A decay function cannot keep its place on the machine's stack between turns, so it has a stack of its own,
// with a frame for each block and loop that it is inside. Only its statements go through the executor.
#include "kernel/script/decay.h"

#include "kernel/core/display/console_log.h"
#include "kernel/script/executor.h"
#include "kernel/script/expression.h"
#include "kernel/script/for_loop.h"
#include "kernel/script/function.h"

namespace {

using enum EsTokenKind;

// Stops a loop without statements from holding up the main program for ever.
constexpr int kMostStepsInTurn = 4096;

enum class EsDecayFrameKind : uint8_t { Block, While, Repeat, For };

// One level of nesting. A loop keeps its own frame, and each pass puts a Block frame for the body
// above it; when that is popped, the loop is on top again and decides what comes next.
struct EsDecayFrame {
    EsDecayFrameKind kind = EsDecayFrameKind::Block;
    size_t first = 0;  // a block's next line; the first line of a loop's body
    size_t end = 0;    // the line after the block or body
    // Used by Repeat and For, which alternate between running the body and what follows it. True
    // from the push of the body until the next step of the loop.
    bool has_run_body = false;
    EsForLoop loop = {};
};

// A call in progress. Between turns its state is in `locals_`, `varargs_` and `frames_`; a turn
// puts the locals back in a live frame, steps until one statement has run, and saves them again.
class EsDecayTask : public EsRecord {
public:
    bool prepare(const EsLineContext& context, const EsValue& function, EsValues args);

    // False when the task is over.
    bool run_turn();

private:
    const EsBlock& body() const { return function_.function().body; }
    EsLineContext context() const { return body().context(current_line_); }

    bool run_steps();
    bool step_block(bool& ran_statement);
    bool step_while();
    bool step_repeat();
    bool step_for();
    bool enter_if();
    bool enter_loop(EsDecayFrameKind kind, const char* statement);
    bool run_statement();
    bool push(EsDecayFrame frame, const char* statement, const char* part);
    bool push_body(const char* statement);

    // `body()` is read through this value on each step.
    EsValue function_;
    ek::vector<EsLocal> locals_;
    EsValueList varargs_;
    // The innermost frame is last. When none is left, the function has ended.
    ek::vector<EsDecayFrame> frames_;
    // An index into the body, also used for the line that an error names.
    size_t current_line_ = 0;
};

// Holds one reference. A turn holds another, so the task may be replaced or killed from inside it.
constinit EsDecayTask* gEsDecayTask = nullptr;
// Set during a turn, so that statements finished within it do not start another turn inside it.
constinit bool gEsDecayServicing = false;

// The tokens include the keyword, so fewer than two means that no condition follows it.
bool es_decay_evaluate_condition(const EsBlock& body, size_t line, const char* keyword, bool& holds) {
    const EsTokenRange tokens = body.lines[line].tokens();
    if (tokens.size() < 2) return es_errorf(body.context(line), keyword, "expected condition");
    return es_evaluate_condition(body.context(line), tokens, keyword, holds);
}

// The parameters are bound in a temporary frame and saved from there, so the first turn restores
// them like any other locals. The first block frame spans the whole body.
bool EsDecayTask::prepare(const EsLineContext& context, const EsValue& function, EsValues args) {
    function_ = function;
    const EsFunction& record = function.function();
    EsLocalFrame frame;
    if (!es_bind_parameters(context, function, args)) return false;
    if (!frame.save(locals_) || !frames_.try_push_back(EsDecayFrame{.end = record.body.count})) {
        return es_errorf(context, record.name->name.text(), "out of memory while preparing decay function");
    }
    // Only the arguments beyond the named parameters are kept: with two names and five arguments,
    // the last three.
    return !record.is_vararg || varargs_.push_all(args.subspan(record.parameters.size())) ||
           es_errorf(context, record.name->name.text(), "out of memory while preparing decay varargs");
}

bool EsDecayTask::run_turn() {
    const EsErrorRedirection print_errors(nullptr);  // they are not the errors of a `pcall` that is under way
    EsLocalFrame frame;
    if (function_.function().is_vararg) frame.set_varargs(varargs_.values());
    if (!frame.restore(locals_)) {
        console_log("EskarnScript error: out of memory while restoring decay function");
        return false;
    }
    // No frames left means a normal end, with no locals worth saving. The caller drops the task in
    // either case.
    if (!run_steps() || frames_.empty()) return false;
    if (frame.save(locals_)) return true;
    console_log("EskarnScript error: out of memory while saving decay function");
    return false;
}

// Entering blocks, testing conditions and advancing loops do not use up the turn. A `while` whose
// body starts with a plain statement takes three steps: enter the loop, test it, run the
// statement.
bool EsDecayTask::run_steps() {
    bool ran_statement = false;
    for (int steps = 0; !ran_statement && !frames_.empty(); ++steps) {
        // A task that was cleared and not replaced leaves the pointer null and goes on to its
        // statement.
        if (gEsDecayTask && gEsDecayTask != this) return false;  // a condition called another decay function
        if (steps == kMostStepsInTurn)
            return es_errorf(context(), "", "decay function did not reach a scheduled statement");

        bool succeeded = false;
        switch (frames_.back().kind) {
            case EsDecayFrameKind::Block: succeeded = step_block(ran_statement); break;
            case EsDecayFrameKind::While: succeeded = step_while(); break;
            case EsDecayFrameKind::Repeat: succeeded = step_repeat(); break;
            case EsDecayFrameKind::For: succeeded = step_for(); break;
        }
        if (!succeeded) return false;
    }
    return true;
}

bool EsDecayTask::step_block(bool& ran_statement) {
    // This reference is dead once anything is pushed or popped, as `frames_` may move its
    // elements. The `enter_` methods fetch the frame again.
    EsDecayFrame& block = frames_.back();
    if (block.first >= block.end) {
        frames_.pop_back();
        return true;
    }
    current_line_ = block.first;
    EsLine& line = body().lines[current_line_];
    if (!line.prepare()) return line.report_unreadable(context());
    // Passing such a line costs a step but leaves `ran_statement` false, so the turn goes on.
    if (line.head == None || line.is_terminator()) {
        ++block.first;
        return true;
    }
    switch (line.head) {
        case If: return enter_if();
        case While: return enter_loop(EsDecayFrameKind::While, "while");
        case Repeat: return enter_loop(EsDecayFrameKind::Repeat, "repeat");
        case For: return enter_loop(EsDecayFrameKind::For, "for");
        default: ran_statement = true; return run_statement();
    }
}

// Decides the whole chain in one step.
bool EsDecayTask::enter_if() {
    // Stays empty, with `first` and `end` both 0, when no branch is taken, and then nothing is
    // pushed.
    EsDecayFrame chosen;
    bool is_decided = false;
    size_t branch = current_line_;
    while (body().lines[branch].head != End) {
        const EsTokenKind head = body().lines[branch].head;
        bool holds = !is_decided;
        if (holds && head != Else &&
            !es_decay_evaluate_condition(body(), branch, head == If ? "if" : "elseif", holds))
            return false;
        size_t next;
        if (!body().find_closer(body().context(branch), branch, EsCloser::BranchOrEnd, "if", next))
            return false;
        if (holds) {
            chosen = {.first = branch + 1, .end = next};
            is_decided = true;
        }
        branch = next;
    }
    // Set before the push, while the enclosing block is still the last frame. It resumes here once
    // the branch is done.
    frames_.back().first = branch + 1;
    return chosen.first == chosen.end || push(ek::move(chosen), "if", "branch");
}

bool EsDecayTask::enter_loop(EsDecayFrameKind kind, const char* statement) {
    EsDecayFrame frame{.kind = kind, .first = current_line_ + 1};
    const EsCloser closer = kind == EsDecayFrameKind::Repeat ? EsCloser::Until : EsCloser::End;
    if (!body().find_closer(context(), current_line_, closer, statement, frame.end)) return false;
    // The enclosing block moves past the closing line now, so ending the loop, or a `break`, needs
    // only to pop frames.
    frames_.back().first = frame.end + 1;
    if (kind == EsDecayFrameKind::For &&
        !frame.loop.start(context(), body().lines[current_line_].tokens(), SIZE_MAX)) {
        return false;
    }
    return push(ek::move(frame), statement, "loop");
}

bool EsDecayTask::step_while() {
    // The header is the line just before the body. It is tested again each time the body's frame
    // has been popped.
    current_line_ = frames_.back().first - 1;
    bool holds;
    if (!es_decay_evaluate_condition(body(), current_line_, "while", holds)) return false;
    if (holds) return push_body("while");
    frames_.pop_back();
    return true;
}

bool EsDecayTask::step_repeat() {
    EsDecayFrame& frame = frames_.back();
    // The first step runs the body and the second tests `until`, whose line is `end`. If that is
    // false the frame stays, and the next step runs the body again.
    frame.has_run_body = !frame.has_run_body;
    if (frame.has_run_body) return push_body("repeat");

    current_line_ = frame.end;
    bool is_done;
    if (!es_decay_evaluate_condition(body(), current_line_, "until", is_done)) return false;
    if (is_done) frames_.pop_back();
    return true;
}

bool EsDecayTask::step_for() {
    EsDecayFrame& frame = frames_.back();
    current_line_ = frame.first - 1;
    // Looked at before every step, both for a new pass and after a body. Two passes take five
    // steps: body, advance, body, advance, leave.
    if (!frame.loop.has_pass()) {
        frames_.pop_back();
        return true;
    }
    frame.has_run_body = !frame.has_run_body;
    if (!frame.has_run_body) {
        frame.loop.advance();
        return true;
    }
    frame.loop.set_variables();
    return push_body("for");
}

// Functions that the statement calls run to their end. Only a declaration sees beyond its own line.
bool EsDecayTask::run_statement() {
    const bool is_declaration = body().lines[current_line_].head == Function;
    // The slice starts at 0, not at the statement, so that line indexes stay those of the body.
    EsRun run(is_declaration ? body() : body().slice(0, current_line_ + 1), current_line_);
    if (!es_execute_statement(run)) return false;
    // Must come before frames are popped below. After a declaration it is the line behind its
    // `end`, so the inner body is not stepped through.
    frames_.back().first = run.index;

    // Empty frames end `run_steps` without an error, and `run_turn` then reports the task as over.
    if (run.signal == EsSignal::Return) frames_.clear();
    // Drops the blocks inside the nearest loop and then the loop itself. A `break` with no loop
    // around it empties the stack and is an error.
    if (run.signal == EsSignal::Break) {
        while (!frames_.empty() && frames_.back().kind == EsDecayFrameKind::Block) frames_.pop_back();
        if (frames_.empty()) return es_report_stray_signal(run);
        frames_.pop_back();
    }
    return true;
}

bool EsDecayTask::push(EsDecayFrame frame, const char* statement, const char* part) {
    return frames_.try_push_back(ek::move(frame)) ||
           es_errorf(context(), statement, "out of memory while scheduling %s %s", statement, part);
}

// The loop's frame stays below the new one, which is a Block by default and covers the same lines.
bool EsDecayTask::push_body(const char* statement) {
    return push({.first = frames_.back().first, .end = frames_.back().end}, statement, "body");
}

[[gnu::noinline]] void give_turn() {
    const auto task = EsRef<EsDecayTask>::share(*gEsDecayTask);
    gEsDecayServicing = true;
    const bool goes_on = task->run_turn();
    gEsDecayServicing = false;
    // The turn may have put another task in place, which must not be cleared because this one
    // ended.
    if (!goes_on && gEsDecayTask == task.get()) es_clear_decay_task();
}

}  // namespace

// The old task ends first, so a failure here leaves no task at all.
bool es_schedule_decay_task(const EsLineContext& context, const EsValue& function, EsValues args) {
    es_clear_decay_task();
    const auto task = EsRef<EsDecayTask>::make();
    if (!task)
        return es_errorf(context, function.function().name->name.text(),
                         "out of memory while preparing decay function");
    if (!task->prepare(context, function, args)) return false;
    gEsDecayTask = task.get();
    // The global's own reference; the one in `task` goes when this function returns.
    ++gEsDecayTask->references;
    return true;
}

void es_clear_decay_task() {
    if (gEsDecayTask && --gEsDecayTask->references == 0) es_delete(gEsDecayTask);
    gEsDecayTask = nullptr;
}

void es_finish_executed_statement() {
    if (gEsDecayTask && !gEsDecayServicing) give_turn();
}
