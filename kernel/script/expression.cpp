// The expression evaluator: precedence climbing over prepared tokens.
#include "kernel/script/expression.h"

#include "kernel/script/builtins/builtin_table.h"
#include "kernel/script/function.h"
#include "kernel/script/indexing.h"
#include "kernel/script/operators.h"
#include "runtime/base/stack_guard.h"

namespace {

using enum EsTokenKind;

// "not" is also the name of nil, wherever no operand can follow it. That includes before a minus sign.
bool ends_operand(EsTokenRange rest) {
    switch (rest.kind()) {
        case None:
        case Comma:
        case Semicolon:
        case CloseParen:
        case CloseSquare:
        case CloseBrace:
        case End:
        case Else:
        case ElseIf:
        case Until: return true;
        default: return rest[0].precedence != EsPrecedence::None;
    }
}

// Every `out` is nil on entry.
class EsExprParser {
public:
    EsExprParser(const EsLineContext& context, EsTokenRange& tokens) : context_(context), tokens_(tokens) {}

    bool parse(EsValue& out, EsPrecedence loosest = EsPrecedence::Or) {
        return parse_operand(out) && (!has_operator(loosest) || parse_operators(out, loosest));
    }
    bool parse_operators(EsValue& left, EsPrecedence loosest);

private:
    bool has_operator(EsPrecedence loosest) const {
        return !tokens_.empty() && tokens_[0].precedence >= loosest;
    }
    bool has_suffix(size_t index) const {
        return tokens_.kind(index) == OpenParen || tokens_.kind(index) == OpenSquare;
    }

    bool parse_operand(EsValue& out);
    bool parse_unary(EsValue& out);
    bool parse_primary(const EsToken& token, EsValue& out);
    bool parse_name(const EsToken& token, EsValue& out);
    bool parse_array_literal(EsValue& out);
    bool parse_arguments(const EsToken& primary, EsValueList& arguments);
    bool parse_call(const EsToken& primary, EsValue& value);
    bool parse_builtin_call(const EsToken& name, EsValue& out);
    bool parse_index(const EsToken& primary, EsValue& value);

    bool fail(ek::string_view near, const char* message) const {
        return es_errorf(context_, near, "%s", message);
    }

    const EsLineContext& context_;
    EsTokenRange& tokens_;
};

// Both operands of "and" and "or" are evaluated like any others.
bool EsExprParser::parse_operators(EsValue& left, EsPrecedence loosest) {
    while (has_operator(loosest)) {
        const EsToken& op = tokens_.take();
        const auto tighter = static_cast<EsPrecedence>(static_cast<uint8_t>(op.precedence) + 1);
        if (!ek::stack_has_room()) return fail(op.text, "stack overflow");
        EsValue right;
        if (!parse(right, op.kind == Caret ? op.precedence : tighter)) return false;
        if (!es_apply_binary_op(context_, op.kind, op.text, left, right)) return false;
    }
    return true;
}

// Most operands are a bare literal or variable, and are spared the rest of the grammar.
inline bool EsExprParser::parse_operand(EsValue& out) {
    const EsTokenKind kind = tokens_.kind();
    const EsValue* plain = kind == Literal ? &tokens_[0].literal
                           : kind == Name  ? tokens_[0].symbol->variable()
                                           : nullptr;
    if (!plain || has_suffix(1)) return parse_unary(out);
    out = *plain;
    tokens_.take();
    return true;
}

bool EsExprParser::parse_unary(EsValue& out) {
    if (tokens_.empty()) return fail("EOF", "unexpected end of expression");
    const EsToken& token = tokens_.take();
    if (!ek::stack_has_room()) return fail(token.text, "stack overflow");

    if (token.kind == Not && ends_operand(tokens_)) return true;
    if (token.kind == Not || token.kind == Bang || token.kind == Minus || token.kind == Hash) {
        return parse_unary(out) && es_apply_unary_op(context_, token.kind, out);
    }

    if (!parse_primary(token, out)) return false;
    while (has_suffix(0)) {
        if (!(tokens_.take().kind == OpenParen ? parse_call(token, out) : parse_index(token, out)))
            return false;
    }
    return true;
}

bool EsExprParser::parse_primary(const EsToken& token, EsValue& out) {
    switch (token.kind) {
        case Literal: out = token.literal; return true;
        case BadString: return fail(token.text, "invalid string literal");
        case OpenParen: return parse(out) && (tokens_.match(CloseParen) || fail(")", "expected ')'"));
        case OpenSquare: return parse_array_literal(out);
        case OpenBrace: return es_parse_table_literal(context_, tokens_, out);
        case Ellipsis: {
            const EsValues* varargs = es_current_varargs();
            return !varargs || es_make_value_array(out, *varargs) ||
                   fail(token.text, "out of memory while expanding varargs");
        }
        default: return token.symbol ? parse_name(token, out) : fail(token.text, "unexpected token");
    }
}

// A name that is neither a variable nor a builtin is nil.
bool EsExprParser::parse_name(const EsToken& token, EsValue& out) {
    EsSymbol& symbol = *token.symbol;
    if (es_call_means_builtin(symbol) && tokens_.match(OpenParen)) return parse_builtin_call(token, out);
    if (const EsValue* variable = symbol.variable()) {
        out = *variable;
        return true;
    }
    return !symbol.builtin || es_make_builtin_function_value(out, symbol) ||
           es_errorf(context_, token.text, "out of memory while resolving '%s'", symbol.name.c_str());
}

bool EsExprParser::parse_array_literal(EsValue& out) {
    constexpr const char* kOutOfMemory = "out of memory while building array";
    if (!es_make_array(out)) return fail("[", kOutOfMemory);
    if (tokens_.match(CloseSquare)) return true;
    do {
        EsValue item;
        if (!parse(item)) return false;
        if (!out.array().items.try_push_back(ek::move(item))) return fail("[", kOutOfMemory);
    } while (tokens_.match(Comma));
    return tokens_.match(CloseSquare) || fail("[", "expected ',' or ']'");
}

bool EsExprParser::parse_arguments(const EsToken& primary, EsValueList& arguments) {
    if (tokens_.match(CloseParen)) return true;
    do {
        EsValue argument;
        if (!parse(argument)) return false;
        if (!arguments.push_call_argument(ek::move(argument), tokens_.kind() == CloseParen)) {
            return fail(primary.text, "out of memory while evaluating arguments");
        }
    } while (tokens_.match(Comma));
    return tokens_.match(CloseParen) || fail(primary.text, "expected ',' or ')'");
}

bool EsExprParser::parse_call(const EsToken& primary, EsValue& value) {
    const EsValue callee = ek::move(value);
    EsValueList arguments;
    return parse_arguments(primary, arguments) && es_call_value(context_, callee, arguments.values(), value);
}

// Saves making a function value only to call it once.
bool EsExprParser::parse_builtin_call(const EsToken& name, EsValue& out) {
    EsValueList arguments;
    return parse_arguments(name, arguments) &&
           es_call_builtin(context_, *name.symbol, arguments.values(), out);
}

bool EsExprParser::parse_index(const EsToken& primary, EsValue& value) {
    EsValue key;
    if (!parse(key)) return false;
    if (!tokens_.match(CloseSquare)) return fail("]", "expected ']'");
    return es_get_indexed_value(value, key, value) || fail(primary.text, "invalid index access");
}

bool require_no_more(const EsLineContext& context, EsTokenRange rest) {
    return rest.empty() || es_errorf(context, rest[0].text, "unexpected trailing token");
}

}  // namespace

bool es_parse_or(const EsLineContext& context, EsTokenRange& tokens, EsValue& out) {
    return EsExprParser(context, tokens).parse(out);
}

bool es_evaluate_token_range(const EsLineContext& context, EsTokenRange tokens, EsValue& out) {
    if (tokens.empty()) return es_errorf(context, "", "expected expression");
    return EsExprParser(context, tokens).parse(out) && require_no_more(context, tokens);
}

bool es_evaluate_continuation(const EsLineContext& context, EsTokenRange tokens, EsValue& value) {
    return EsExprParser(context, tokens).parse_operators(value, EsPrecedence::Or) &&
           require_no_more(context, tokens);
}

bool es_evaluate_condition(const EsLineContext& context, EsTokenRange line, const char* keyword,
                           bool& holds) {
    line.take();
    EsValue condition;
    if (!EsExprParser(context, line).parse(condition)) return false;
    if (!line.empty())
        return es_errorf(context, line[0].text, "unexpected trailing token after %s condition", keyword);
    holds = es_value_truthy(condition);
    return true;
}

bool es_parse_target_keys(const EsLineContext& context, EsTokenRange& tokens, EsValueList& keys,
                          const char* unclosed_message, const char* activity) {
    while (tokens.match(OpenSquare)) {
        EsValue key;
        if (!es_parse_or(context, tokens, key)) return false;
        if (!tokens.match(CloseSquare)) return es_errorf(context, "]", "%s", unclosed_message);
        if (!keys.push(ek::move(key))) return es_errorf(context, "[", "out of memory while %s", activity);
    }
    return true;
}
