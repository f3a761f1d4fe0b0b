// "{ ... }": an array as long as no entry has a key, a table from the first key on.
#include "kernel/script/expression.h"
#include "kernel/script/indexing.h"
#include "kernel/script/literals.h"
#include "kernel/script/table.h"

namespace {

using enum EsTokenKind;

bool separates_key(EsTokenKind kind) {
    return kind == Colon || kind == Assign;
}

// A bare name is its own text, not a variable.
bool key_of_token(const EsLineContext& context, const EsToken& token, EsValue& key) {
    float large_number;
    if (token.kind == BadString) return es_errorf(context, token.text, "invalid string key");
    if (token.literal.is_string() || token.literal.is_numeric()) {
        key = token.literal;
    } else if (es_token_looks_numeric(token.text) && es_parse_float_literal(token.text, large_number)) {
        key = es_make_float(large_number);
    } else if (token.symbol) {
        key = token.symbol->name;
    } else {
        return es_errorf(context, token.text, "invalid table key");
    }
    return true;
}

class TableLiteral {
public:
    TableLiteral(const EsLineContext& context, EsTokenRange& tokens, EsValue& result)
        : context_(context), tokens_(tokens), result_(result) {}

    bool parse() {
        if (tokens_.match(CloseBrace)) return es_make_table(result_) || out_of_memory();
        if (!es_make_array(result_)) return out_of_memory();
        do {
            if (tokens_.empty()) return es_errorf(context_, "EOF", "unexpected end of table literal");
            if (!(starts_keyed_entry() ? parse_keyed_entry() : parse_positional_entry())) return false;
            if (!tokens_.match(Comma) && !tokens_.empty() && tokens_.kind() != CloseBrace) {
                return es_errorf(context_, "{", "expected ',' or '}'");
            }
        } while (!tokens_.match(CloseBrace));
        return true;
    }

private:
    // A square bracket always opens a key, so an array literal needs parentheses to be a positional entry.
    bool starts_keyed_entry() const { return tokens_.kind() == OpenSquare || separates_key(tokens_.kind(1)); }

    bool parse_key(EsValue& key) {
        if (!tokens_.match(OpenSquare)) return key_of_token(context_, tokens_.take(), key);
        if (!es_parse_or(context_, tokens_, key)) return false;
        if (!tokens_.match(CloseSquare)) return es_errorf(context_, "]", "expected ']'");
        return separates_key(tokens_.kind()) || es_errorf(context_, ":", "expected ':' after table key");
    }

    bool parse_keyed_entry() {
        EsValue key, value;
        if (!parse_key(key)) return false;
        tokens_.take();
        if (!es_parse_or(context_, tokens_, value)) return false;

        const EsKey key_text(key);
        if (!key_text.is_valid()) return es_errorf(context_, "{", "invalid table key");
        if (result_.is_array() && !es_make_table_of_items(result_, result_.array().values()))
            return out_of_memory();
        return result_.table().set(key_text, ek::move(value)) || out_of_memory();
    }

    bool parse_positional_entry() {
        EsValue value;
        if (!es_parse_or(context_, tokens_, value)) return false;
        return es_set_indexed_value(result_, es_make_int(++positional_count_), ek::move(value), true) ||
               out_of_memory();
    }

    bool out_of_memory() const { return es_errorf(context_, "{", "out of memory while building table"); }

    const EsLineContext& context_;
    EsTokenRange& tokens_;
    EsValue& result_;
    int32_t positional_count_ = 0;
};

}  // namespace

bool es_parse_table_literal(const EsLineContext& context, EsTokenRange& tokens, EsValue& out) {
    return TableLiteral(context, tokens, out).parse();
}
