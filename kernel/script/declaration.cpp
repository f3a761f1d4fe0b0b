// The statement "function name[key]...(parameters)". The new function shares the lines of its body, and with
// them everything that has been worked out about them.
#include "kernel/script/assignment.h"
#include "kernel/script/executor.h"
#include "kernel/script/expression.h"
#include "kernel/script/function.h"

namespace {

using enum EsTokenKind;

// From just after the opening parenthesis up to the closing one.
bool parse_parameters(const EsLineContext& context, EsTokenRange& tokens, EsFunction& function) {
    // A missing parenthesis is let through here, and `parse_signature` reports it.
    if (tokens.empty() || tokens.kind() == CloseParen) return true;
    do {
        // Nothing may follow the ellipsis: returning at once makes the caller expect ')', so "(a,
        // ..., b)" is refused.
        function.is_vararg = tokens.match(Ellipsis);
        if (function.is_vararg) return true;
        // Also catches a trailing comma, as in "(a,)", because a name must follow each comma.
        if (!tokens.symbol())
            return es_errorf(context, tokens.text_or("function"), "expected function parameter name");
        if (!function.parameters.try_push_back(tokens.take().symbol)) {
            return es_errorf(context, "function", "out of memory while parsing function parameters");
        }
    } while (tokens.match(Comma));
    return tokens.empty() || tokens.kind() == CloseParen ||
           es_errorf(context, tokens[0].text, "expected ',' or ')' after function parameters");
}

bool parse_signature(const EsLineContext& context, EsTokenRange tokens, EsFunction& function) {
    if (!tokens.match(OpenParen)) return es_errorf(context, "(", "expected '(' after function target");
    if (!parse_parameters(context, tokens, function)) return false;
    if (!tokens.match(CloseParen)) return es_errorf(context, ")", "expected ')' after function parameters");
    // The body has to start on the next line.
    return tokens.empty() ||
           es_errorf(context, tokens[0].text, "unexpected token after function declaration");
}

}  // namespace

// The variable is assigned last, so a bad signature or a missing `end` leaves the target as it
// was.
bool es_declare_function(EsRun& run) {
    const EsLineContext context = run.context();
    EsTokenRange tokens = run.line().tokens();
    // The prefixes are taken in a fixed order, `decay` before `local`, and then the keyword itself
    // is dropped.
    const bool is_decay = tokens.match(Decay);
    const EsScope scope = tokens.match(Local) ? EsScope::Local : EsScope::Nearest;
    tokens.take();

    if (!tokens.symbol()) return es_errorf(context, tokens.text_or("function"), "expected function target");
    EsSymbol& name = *tokens.take().symbol;
    // For "function t[1][2](x)" the name is `t` and the keys are 1 and 2; the function becomes an
    // element, not a variable.
    EsValueList keys;
    if (!es_parse_target_keys(context, tokens, keys, "expected closing bracket in function target",
                              "parsing function target")) {
        return false;
    }

    EsValue value;
    if (!es_make_function(value, EsFunctionKind::Script, name)) {
        return es_errorf(context, "function", "out of memory while building function");
    }
    EsFunction& function = value.function();
    size_t end;
    if (!parse_signature(context, tokens, function)) return false;
    if (!run.block.find_closer(context, run.index, EsCloser::End, "function", end)) return false;
    function.is_decay = is_decay;
    // The function holds its own share of the source, so its lines last as long as it does, even
    // after the declaring block is gone.
    function.source = EsRef<EsSource>::share(*run.block.source);
    function.body = run.block.slice(run.index + 1, end);
    run.index = end + 1;

    if (keys.values().empty()) return es_set_scoped_variable(context, scope, name, value);
    return es_assign_element(context, scope, name, keys.values(), value, "invalid function target");
}
