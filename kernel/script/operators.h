// What the operators do.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/token.h"

// Replaces `left` with the result, so that a string which nobody else holds can grow in place. On failure
// `left` is unchanged. `spelling` is the operator as error messages show it.
bool es_apply_binary_op(const EsLineContext& context, EsTokenKind op, ek::string_view spelling, EsValue& left,
                        const EsValue& right);

// Replaces `operand` with the result of "-", "#", "!" or "not".
bool es_apply_unary_op(const EsLineContext& context, EsTokenKind op, EsValue& operand);

// What "#" gives; false for the kinds that have no length.
bool es_value_length(const EsValue& value, EsValue& length);
