// Expressions are evaluated while they are parsed; there is no syntax tree. What stands before a syntax error
// has therefore already happened when the error is reported.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/token.h"
#include "kernel/script/value_list.h"

// Evaluates the expression at the front of `tokens` and consumes it: "or" is the loosest level, so that is
// all of it. Here and below, `out` is nil on entry.
bool es_parse_or(const EsLineContext& context, EsTokenRange& tokens, EsValue& out);

// Evaluates tokens that must be exactly one expression.
bool es_evaluate_token_range(const EsLineContext& context, EsTokenRange tokens, EsValue& out);

// The same for an expression whose first operand is already in `value`; `tokens` begin with an operator.
bool es_evaluate_continuation(const EsLineContext& context, EsTokenRange tokens, EsValue& value);

// Evaluates the tokens after the keyword of an "if", "elseif", "while" or "until" line.
bool es_evaluate_condition(const EsLineContext& context, EsTokenRange line, const char* keyword, bool& holds);

// Evaluates "{ ... }" from just after its opening brace.
bool es_parse_table_literal(const EsLineContext& context, EsTokenRange& tokens, EsValue& out);

// Consumes the "[key]" suffixes of an assignment or function target.
bool es_parse_target_keys(const EsLineContext& context, EsTokenRange& tokens, EsValueList& keys,
                          const char* unclosed_message, const char* activity);
