// Reading the text of literals. These also convert strings at run time, so all of them ignore outer blanks.
#pragma once

#include "kernel/script/text.h"

// Appends what a quoted token stands for: all that lies between its outer quotes, escapes decoded, so that a
// quote inside a shell path is part of the name rather than where it ends. False for a malformed \x escape.
bool es_decode_string_literal(ek::string_view token, EsStringBuilder& out);

// The byte that a backslash and `letter` stand for.
char es_unescape(char letter);

// One or more digits of a base up to 36 and nothing else, worth less than 2^32.
bool es_parse_digits(ek::string_view digits, uint32_t base, uint32_t& out);

// Removes a leading "+" or "-" and tells whether it was "-".
bool es_take_sign(ek::string_view& text);

// The int of a sign and a magnitude, when it has one.
bool es_signed_int(bool negative, uint32_t magnitude, int32_t& out);

// Decimal, or hexadecimal after "$" or "0x". Only ints may have a sign.
bool parse_uint32_token(ek::string_view token, uint32_t& out);
bool es_parse_int_literal(ek::string_view token, int32_t& out);
// An unsigned number too large for an int.
bool es_parse_pointer_literal(ek::string_view token, uint32_t& out);
bool es_parse_float_literal(ek::string_view token, float& out);

// Digits with at most one point: the only floats that source text can spell.
bool es_token_looks_numeric(ek::string_view token);
