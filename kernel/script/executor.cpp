// Statements and blocks. A loop runs its body by entering `es_execute_block` again on the same lines.
#include "kernel/script/executor.h"

#include "kernel/script/assignment.h"
#include "kernel/script/decay.h"
#include "kernel/script/expression.h"
#include "kernel/script/for_loop.h"
#include "runtime/base/stack_guard.h"

namespace {

using enum EsTokenKind;

constexpr size_t kMostLoopVariables = 8;

bool run_body_after(EsRun& run, size_t head) {
    run.index = head + 1;
    return es_execute_block(run);
}

bool require_stop_at_end(const EsRun& run, const EsLineContext& context, const char* statement) {
    return (!run.is_at_end() && run.line().head == End) ||
           es_errorf(context, "end", "missing 'end' for %s block", statement);
}

// A "break" ends here; a "return" travels on.
bool leave_loop(EsRun& run, size_t closer) {
    if (run.signal == EsSignal::Return) return true;
    run.signal = EsSignal::None;
    run.index = closer + 1;
    return true;
}

// The branch runs before its "end" has been looked for.
bool run_branch(EsRun& run, const EsLineContext& context, size_t branch) {
    if (!run_body_after(run, branch)) return false;
    if (run.signal != EsSignal::None) return true;

    if (!run.is_at_end() && run.line().head != End) {
        if (run.line().head == Until)
            return es_errorf(context, "until", "expected 'elseif', 'else', or 'end'");
        if (!run.block.find_closer(context, run.index, EsCloser::End, "if", run.index)) return false;
    }
    if (!require_stop_at_end(run, context, "if")) return false;
    ++run.index;
    return true;
}

bool run_if(EsRun& run) {
    const EsLineContext context = run.context();
    while (run.line().head != End) {
        const EsLine& branch = run.line();
        bool holds = true;
        const char* keyword = branch.head == If ? "if" : "elseif";
        if (branch.head != Else && !es_evaluate_condition(context, branch.tokens(), keyword, holds))
            return false;
        if (holds) return run_branch(run, context, run.index);
        if (!run.block.find_closer(context, run.index, EsCloser::BranchOrEnd, "if", run.index)) return false;
    }
    ++run.index;
    return true;
}

[[gnu::noinline]] bool run_while(EsRun& run) {
    const EsLineContext context = run.context();
    const EsTokenRange head_tokens = run.line().tokens();
    size_t end;
    if (!run.block.find_closer(context, context.index, EsCloser::End, "while", end)) return false;
    for (;;) {
        bool holds;
        if (!es_evaluate_condition(context, head_tokens, "while", holds)) return false;
        if (holds && !run_body_after(run, context.index)) return false;
        if (!holds || run.signal != EsSignal::None) return leave_loop(run, end);
        if (!require_stop_at_end(run, context, "while")) return false;
    }
}

[[gnu::noinline]] bool run_repeat(EsRun& run) {
    const EsLineContext context = run.context();
    size_t until;
    if (!run.block.find_closer(context, context.index, EsCloser::Until, "repeat", until)) return false;
    for (bool is_done = false; !is_done;) {
        if (!run_body_after(run, context.index)) return false;
        if (run.signal != EsSignal::None) break;
        if (run.index != until)
            return es_errorf(context, "until", "repeat block did not reach matching until");
        if (!es_evaluate_condition(run.context(), run.line().tokens(), "until", is_done)) return false;
    }
    return leave_loop(run, until);
}

[[gnu::noinline]] bool run_for(EsRun& run) {
    const EsLineContext context = run.context();
    size_t end;
    EsForLoop loop;
    if (!run.block.find_closer(context, context.index, EsCloser::End, "for", end)) return false;
    if (!loop.start(context, run.line().tokens(), kMostLoopVariables)) return false;
    for (; loop.has_pass(); loop.advance()) {
        loop.set_variables();
        if (!run_body_after(run, context.index)) return false;
        if (run.signal != EsSignal::None) break;
        if (!require_stop_at_end(run, context, "for")) return false;
    }
    return leave_loop(run, end);
}

bool run_break(EsRun& run) {
    const EsTokenRange rest = run.line().tokens().from(1);
    if (!rest.empty()) return es_errorf(run.context(), rest[0].text, "unexpected trailing token after break");
    run.signal = EsSignal::Break;
    return true;
}

// Only an open bracket carries a "return" on to the following lines.
bool collect_return_tokens(EsRun& run, ek::vector<EsToken>& collected) {
    const EsLineContext context = run.context();
    EsBracketDepth depth;
    for (size_t index = context.index; index < run.block.count; ++index) {
        EsLine& line = run.block.lines[index];
        if (!line.prepare()) return line.report_unreadable(context);
        for (const EsToken& token : line.tokens().from(index == context.index ? 1 : 0)) {
            if (!collected.try_push_back(token))
                return es_errorf(context, "return", "out of memory while collecting expression");
        }
        depth.track(line.tokens());
        if (!depth.is_open()) {
            run.index = index;
            break;
        }
    }
    return true;
}

[[gnu::noinline]] bool evaluate_return_list(EsRun& run) {
    const EsLineContext context = run.context();
    EsTokenRange tokens = run.line().tokens().from(1);
    ek::vector<EsToken> collected;
    if (run.line().has_open_bracket) {
        if (!collect_return_tokens(run, collected)) return false;
        tokens = EsTokenRange(collected);
    }

    auto out_of_memory = [&] {
        return es_errorf(context, "return", "out of memory while collecting expression values");
    };
    EsValueList values;
    do {
        EsValue value;
        if (!es_evaluate_token_range(context, tokens.take_until(Comma), value)) return false;
        if (!values.push(ek::move(value))) return out_of_memory();
    } while (tokens.match(Comma));

    if (values.values().size() > 1)
        return es_make_value_array(run.returned, values.values()) || out_of_memory();
    run.returned = values.values()[0];
    return true;
}

bool run_return(EsRun& run) {
    const EsLine& line = run.line();
    run.signal = EsSignal::Return;
    if (line.has_list || line.has_open_bracket) return evaluate_return_list(run);
    const EsTokenRange value = line.tokens().from(1);
    return value.empty() || es_evaluate_token_range(run.context(), value, run.returned);
}

// The pieces are a block of their own; a stray terminator among them just ends the line.
bool run_pieces(EsRun& run) {
    EsRun pieces{EsBlock(*run.line().pieces)};
    if (!es_execute_block(pieces)) return false;
    run.signal = pieces.signal;
    run.returned = ek::move(pieces.returned);
    if (run.signal == EsSignal::None) ++run.index;
    return true;
}

bool run_simple_statement(EsRun& run) {
    EsLine& line = run.line();
    const EsLineContext context = run.context();
    ++run.index;
    if (es_is_assignment(line)) return es_execute_assignment(context, line);
    EsValue discarded;
    return es_evaluate_token_range(context, line.tokens(), discarded);
}

bool then_finish(bool succeeded) {
    if (succeeded) es_finish_executed_statement();
    return succeeded;
}

}  // namespace

bool es_execute_statement(EsRun& run) {
    if (run.line().pieces) return run_pieces(run);
    switch (run.line().head) {
        case None: ++run.index; return true;
        case If: return run_if(run);
        case While: return run_while(run);
        case Repeat: return run_repeat(run);
        case For: return run_for(run);
        case Break: return run_break(run);
        case Return: return run_return(run);
        case Function: return then_finish(es_declare_function(run));
        default: return then_finish(run_simple_statement(run));
    }
}

bool es_execute_block(EsRun& run) {
    if (!run.is_at_end() && !ek::stack_has_room()) return es_errorf(run.context(), "", "stack overflow");
    while (!run.is_at_end() && run.signal == EsSignal::None) {
        EsLine& line = run.line();
        if (!line.prepare()) return line.report_unreadable(run.context());
        if (line.is_terminator() && !line.pieces) break;
        if (!es_execute_statement(run)) return false;
    }
    return true;
}

bool es_report_stray_signal(const EsRun& run) {
    if (run.signal == EsSignal::Break) return es_errorf(run.context(), "break", "break used outside a loop");
    return es_errorf(run.context(), "return", "return used outside a function");
}
