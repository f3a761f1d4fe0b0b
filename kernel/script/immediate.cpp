// A line typed at the prompt. Unlike a line of a program it shows its value, and unless it is a block or
// holds a ";" it gives the decay task no turn.
#include "kernel/script/assignment.h"
#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/executor.h"
#include "kernel/script/expression.h"
#include "kernel/script/function.h"
#include "kernel/script/monitor.h"
#include "kernel/script/script.h"

namespace {

using enum EsTokenKind;

// "decay" is not among the words that the prompt knows: by itself, such a line is an expression.
bool starts_with_keyword(const EsLine& line) {
    if (line.tokens().kind() == Decay) return false;
    return line.opens_block() || line.is_terminator() || line.head == Break || line.head == Return;
}

// True for `name(...)` whose first parenthesis closes at the very end.
bool is_whole_line_call(EsTokenRange tokens) {
    if (!tokens.symbol() || tokens.kind(1) != OpenParen) return false;
    EsBracketDepth depth;
    for (tokens.take(); !tokens.empty();) {
        if (!depth.track(tokens.take().kind)) return false;
        if (!depth.has_open_paren()) return tokens.empty();
    }
    return false;
}

bool evaluate_arguments(const EsLineContext& context, EsTokenRange tokens, EsValueList& arguments) {
    if (tokens.empty()) return true;
    do {
        const EsTokenRange part = tokens.take_until(Comma);
        EsBracketDepth depth;
        depth.track(part);
        if (depth.is_open()) return es_errorf(context, "", "expected expression");
        EsValue argument;
        if (!es_evaluate_token_range(context, part, argument)) return false;
        if (!arguments.push_call_argument(ek::move(argument), tokens.empty())) {
            return es_errorf(context, "", "out of memory while evaluating arguments");
        }
    } while (tokens.match(Comma));
    return true;
}

bool call_by_name(const EsLineContext& context, EsSymbol& name, EsValues args, EsValue& result) {
    if (es_call_means_builtin(name)) return es_call_builtin(context, name, args, result);
    if (!name.variable())
        return es_errorf(context, name.name.text(), "unknown function '%s'", name.name.c_str());
    const EsValue callee = *name.variable();
    return es_call_value(context, callee, args, result);
}

void run_whole_line_call(const EsLineContext& context, EsTokenRange tokens) {
    EsValueList arguments;
    EsValue result;
    if (!evaluate_arguments(context, EsTokenRange(tokens.begin() + 2, tokens.end() - 1), arguments)) return;
    if (!call_by_name(context, *tokens[0].symbol, arguments.values(), result)) return;
    es_log_call_feedback(tokens[0].text, arguments.values(), result);
}

void run_as_block(EsRun& run) {
    if (es_execute_block(run) && run.signal != EsSignal::None) es_report_stray_signal(run);
}

void run_single_statement(EsRun& run) {
    EsLine& line = run.line();
    const EsLineContext context = run.context();
    if (line.is_terminator()) {
        es_errorf(context, line.tokens()[0].text,
                  line.head == ElseIf ? "unexpected elseif" : "unexpected block terminator");
    } else if (starts_with_keyword(line)) {
        run_as_block(run);
    } else if (es_is_assignment(line)) {
        es_execute_assignment(context, line);
    } else if (is_whole_line_call(line.tokens())) {
        run_whole_line_call(context, line.tokens());
    } else if (EsValue value; es_evaluate_token_range(context, line.tokens(), value)) {
        command_log_es_value(value);
    }
}

}  // namespace

void es_run_immediate_statement(ek::string_view text) {
    const auto source = EsRef<EsSource>::make();
    if (!source || !source->add_line(text)) {
        es_errorf({0, ""}, "", "failed to tokenize line");
        return;
    }
    EsRun run{EsBlock(*source)};
    if (!run.line().prepare()) {
        run.line().report_unreadable(run.context());
    } else if (text.find(';') != ek::string_view::npos) {
        run_as_block(run);
    } else if (run.line().head != None) {
        run_single_statement(run);
    }
}
