// The order of an assignment: the keys of all targets, then all values, then the stores from left to right.
#include "kernel/script/assignment.h"

#include "kernel/script/expression.h"
#include "kernel/script/indexing.h"
#include "kernel/script/operators.h"
#include "kernel/script/text.h"

namespace {

using enum EsTokenKind;

constexpr const char* kInvalidElement = "invalid indexed assignment";

struct Target {
    EsSymbol* name = nullptr;
    EsValueList keys;
};

bool is_assignment_operator(EsTokenKind kind) {
    return kind >= Assign && kind <= SlashAssign;
}

bool skip_target(EsTokenRange& tokens) {
    if (!tokens.symbol()) return false;
    tokens.take();
    while (tokens.match(OpenSquare)) {
        tokens.take_until(CloseSquare);
        if (!tokens.match(CloseSquare)) return false;
    }
    return true;
}

// True for `name = name + a + b ...` with nothing that would apply to the sum as a whole.
bool extends_own_name(EsTokenRange tokens) {
    if (tokens.kind(1) != Assign || tokens.kind(2) != Name || tokens.kind(3) != Plus) return false;
    if (tokens.symbol(0) != tokens.symbol(2)) return false;
    EsBracketDepth depth;
    for (const EsToken& token : tokens.from(3)) {
        depth.track(token.kind);
        const bool is_looser =
            token.precedence != EsPrecedence::None && token.precedence < EsPrecedence::Additive;
        if (!depth.is_open() && (is_looser || token.kind == Minus)) return false;
    }
    return true;
}

EsStatementForm form_of(const EsLine& line) {
    EsTokenRange tokens = line.tokens();
    const bool is_local = tokens.match(Local);
    const bool is_one_name = is_assignment_operator(tokens.kind(1)) && tokens.size() > 2 && !line.has_list;
    do {
        if (!skip_target(tokens)) return EsStatementForm::Expression;
    } while (tokens.match(Comma));

    if (is_one_name)
        return extends_own_name(line.tokens()) ? EsStatementForm::NameExtension : EsStatementForm::OneName;
    const bool assigns = is_assignment_operator(tokens.kind()) || (is_local && tokens.empty());
    return assigns ? EsStatementForm::Assignment : EsStatementForm::Expression;
}

// Applies "+=" and its like to a value.
bool combine(const EsLineContext& context, const EsToken& op, EsValue& current, const EsValue& operand) {
    const EsTokenKind plain = op.kind == PlusAssign    ? Plus
                              : op.kind == MinusAssign ? Minus
                              : op.kind == StarAssign  ? Star
                                                       : Slash;
    return es_apply_binary_op(context, plain, ek::string_view(op.text.data(), 1), current, operand);
}

bool combine_element(const EsLineContext& context, const EsToken& op, EsValue& root, EsValues keys,
                     const EsValue& operand) {
    EsValue* container = &root;
    for (size_t i = 0; container && i + 1 < keys.size(); ++i) {
        container = es_get_indexed_value_mutable(*container, keys[i], false);
    }
    if (!container) return false;

    const EsValue& key = keys[keys.size() - 1];
    if (EsValue* slot = es_get_indexed_value_mutable(*container, key, false))
        return combine(context, op, *slot, operand);
    // A character of a string, or a missing element, for which the operator has the better message.
    EsValue element;
    return es_get_indexed_value(*container, key, element) && combine(context, op, element, operand) &&
           es_set_indexed_value(*container, key, ek::move(element), false);
}

bool assign_compound(const EsLineContext& context, EsScope scope, EsSymbol& name, EsValues keys,
                     const EsToken& op, const EsValue& operand) {
    EsValue* variable = name.variable();
    if (!variable) return es_errorf(context, name.name.text(), "unknown variable '%s'", name.name.c_str());

    // With "local" the result goes to the innermost frame and the variable that was read stays as it is.
    EsValue copy;
    if (scope == EsScope::Local) variable = &(copy = *variable);
    if (keys.empty()) {
        if (!combine(context, op, *variable, operand)) return false;
    } else if (!combine_element(context, op, *variable, keys, operand)) {
        return es_errorf(context, name.name.text(), "%s", kInvalidElement);
    }
    return scope == EsScope::Nearest || es_set_scoped_variable(context, scope, name, ek::move(copy));
}

bool es_assign_single_target(const EsLineContext& context, EsScope scope, EsSymbol& name, EsValues keys,
                             const EsToken& op, EsValue value) {
    if (op.kind != Assign) return assign_compound(context, scope, name, keys, op, value);
    if (keys.empty()) return es_set_scoped_variable(context, scope, name, ek::move(value));
    return es_assign_element(context, scope, name, keys, ek::move(value), kInvalidElement);
}

void keep_first_value(EsValue& value) {
    if (es_is_multi_value(value)) value = es_value_at(value.array().values(), 0);
}

bool assign_one_name(const EsLineContext& context, EsScope scope, EsTokenRange tokens) {
    EsValue value;
    if (!es_evaluate_token_range(context, tokens.from(2), value)) return false;
    keep_first_value(value);
    return es_assign_single_target(context, scope, *tokens[0].symbol, {}, tokens[1], ek::move(value));
}

// Joins what is added first and only then appends it, by which time the variable can be the string's only
// holder. Otherwise a loop that builds a string this way would copy all of it on every pass.
bool extend_string(const EsLineContext& context, EsTokenRange tokens) {
    EsSymbol& name = *tokens[0].symbol;
    EsValue head = *name.variable();
    EsValue tail(EsValueType::String, ek::shared_string());
    auto out_of_memory = [&] { return es_errorf(context, "+", "out of memory while concatenating strings"); };
    if (!es_evaluate_continuation(context, tokens.from(3), tail)) return false;

    EsValue& variable = *name.variable();
    if (tail.is_raw()) {  // bytes with a NUL, which a string cannot hold: the whole becomes raw bytes
        EsStringBuilder joined;
        joined.append(head.text());
        joined.append_text_form(tail);
        return joined.take(variable) || out_of_memory();
    }
    if (variable.is_identical_to(head)) {
        head = EsValue();
        return es_append_text(variable, tail.text()) || out_of_memory();
    }
    if (!es_append_text(head, tail.text())) return out_of_memory();
    variable = ek::move(head);
    return true;
}

// The general form, with any number of targets and values.
class Assignment {
public:
    Assignment(const EsLineContext& context, EsScope scope, EsTokenRange tokens)
        : context_(context), scope_(scope), tokens_(tokens) {}

    bool run() {
        if (!parse_targets()) return false;
        if (tokens_.empty()) return declare();

        const EsToken& op = tokens_.take();
        if (op.kind != Assign && target_count() > 1)
            return es_errorf(context_, op.text, "compound assignment expects 1 target");
        if (!evaluate_values(op)) return false;
        for (size_t i = 0; i < target_count(); ++i) {
            const EsValue value = es_value_at(values_.values(), i);
            if (!es_assign_single_target(context_, scope_, *target(i).name, target(i).keys.values(), op,
                                         value))
                return false;
        }
        return true;
    }

private:
    size_t target_count() const { return 1 + further_targets_.size(); }
    Target& target(size_t index) { return index == 0 ? first_target_ : further_targets_[index - 1]; }

    bool parse_target(Target& parsed) {
        parsed.name = tokens_.take().symbol.get();
        return es_parse_target_keys(context_, tokens_, parsed.keys, "expected ']'", "parsing assignment");
    }

    bool parse_targets() {
        if (!parse_target(first_target_)) return false;
        while (tokens_.match(Comma)) {
            if (!further_targets_.try_push_back(Target()))
                return es_errorf(context_, ",", "out of memory while parsing assignment");
            if (!parse_target(further_targets_.back())) return false;
        }
        return true;
    }

    bool declare() {
        for (size_t i = 0; i < target_count(); ++i) {
            if (!target(i).keys.values().empty()) return true;
        }
        for (size_t i = 0; i < target_count(); ++i) {
            if (!es_set_scoped_variable(context_, scope_, *target(i).name, EsValue())) return false;
        }
        return true;
    }

    // The last value is spread over the remaining targets; any other multi-value gives only its first item.
    bool evaluate_values(const EsToken& op) {
        do {
            const EsTokenRange part = tokens_.take_until(Comma);
            if (part.empty()) return es_errorf(context_, op.text, "expected expression");
            EsValue value;
            if (!es_evaluate_token_range(context_, part, value)) return false;
            if (!tokens_.empty()) keep_first_value(value);
            if (!values_.push_call_argument(ek::move(value), tokens_.empty())) {
                return es_errorf(context_, op.text, "out of memory while evaluating assignment");
            }
        } while (tokens_.match(Comma));
        return true;
    }

    const EsLineContext& context_;
    const EsScope scope_;
    EsTokenRange tokens_;
    Target first_target_;
    ek::vector<Target> further_targets_;
    EsValueList values_;
};

// Not inlined, so that the quick forms do not pay for its stack frame.
[[gnu::noinline]] bool assign_any(const EsLineContext& context, EsScope scope, EsTokenRange tokens) {
    return Assignment(context, scope, tokens).run();
}

}  // namespace

bool es_is_assignment(EsLine& line) {
    if (line.form == EsStatementForm::Unknown) line.form = form_of(line);
    return line.form != EsStatementForm::Expression;
}

bool es_execute_assignment(const EsLineContext& context, const EsLine& line) {
    EsTokenRange tokens = line.tokens();
    const EsScope scope = tokens.match(Local) ? EsScope::Local : EsScope::Nearest;
    if (line.form == EsStatementForm::Assignment) return assign_any(context, scope, tokens);
    if (line.form == EsStatementForm::NameExtension) {
        const EsValue* variable = tokens[0].symbol->variable();
        if (variable && variable->is_string()) return extend_string(context, tokens);
    }
    return assign_one_name(context, scope, tokens);
}

bool es_assign_element(const EsLineContext& context, EsScope scope, EsSymbol& name, EsValues keys,
                       EsValue value, const char* invalid_message) {
    auto invalid = [&] { return es_errorf(context, name.name.text(), "%s", invalid_message); };
    EsValue* variable = name.variable();
    // With a second holder, changing one character would copy the whole string.
    if (variable && variable->is_string() && scope == EsScope::Nearest)
        return es_set_nested_value(*variable, keys, ek::move(value)) || invalid();

    // Works on a copy of the root, which may turn from an array into a table, and stores it only on success.
    EsValue root;
    if (variable) {
        root = *variable;
    } else if (!es_make_container_for(root, keys[0])) {
        return es_errorf(context, name.name.text(), "out of memory while assigning '%s'", name.name.c_str());
    }
    if (!es_set_nested_value(root, keys, ek::move(value))) return invalid();
    return es_set_scoped_variable(context, scope, name, ek::move(root));
}
