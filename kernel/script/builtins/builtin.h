// How a builtin is written: the call it receives and the checks that it applies to its arguments.
//
// A check that returns false has already reported the error, so the builtin only has to return false too.
#pragma once

#include "kernel/script/error.h"
#include "kernel/script/value.h"

struct EsCall {
    const EsLineContext& context;
    const char* name;  // in the letter case that the script used
    EsValues args;
    EsValue& result;  // nil on entry

    size_t argc() const { return args.size(); }

    // False for an absent argument.
    bool has_string(size_t index) const { return index < argc() && args[index].is_string(); }
    bool has_container(size_t index) const { return index < argc() && args[index].is_container(); }

    // Sets the result and returns true.
    bool give(EsValue value) {
        result = ek::move(value);
        return true;
    }
    bool give_string(ek::string_view text);

    // Reports an error near the builtin's name and returns false.
    [[gnu::cold, gnu::format(printf, 2, 3)]] bool fail(const char* format, ...) const;
    // "out of memory while " and the activity.
    [[gnu::cold]] bool out_of_memory(const char* activity) const;
};

using EsBuiltinBody = bool(EsCall& call);

// Fails with the print form of a value as the message.
bool es_fail_with_value(const EsCall& call, const EsValue& message);

// How an int argument reads a float beyond the int range. A plain number (a seed, a code, a duration, a
// coordinate) becomes the lowest int, as the processor converts it; a position or count holds at the nearer
// end of the range (es_position_of_numeric), so that past it still means "as far as there is".
enum class EsIntReading : uint8_t { Number, Position };

// Argument indices count from 0.
bool es_require_argc(const EsCall& call, size_t expected);
bool es_expect_string_arg(const EsCall& call, size_t index, const char*& out);
bool es_expect_uint32_arg(const EsCall& call, size_t index, uint32_t& out);
bool es_expect_int_arg(const EsCall& call, size_t index, int32_t& out,
                       EsIntReading reading = EsIntReading::Number);
// An int, a float or a bool; unlike the last two checks, no string that spells one.
bool es_expect_number_arg(const EsCall& call, size_t index);
// Fills `out` from the arguments that begin at `first`.
bool es_expect_uint32_args(const EsCall& call, size_t first, ek::span<uint32_t> out);

// As above, but an absent argument leaves `out` at its default.
bool es_optional_uint32_arg(const EsCall& call, size_t index, uint32_t& out);
bool es_optional_int_arg(const EsCall& call, size_t index, int32_t& out,
                         EsIntReading reading = EsIntReading::Number);

// Accepts numbers that are not negative, pointers, and strings that spell an unsigned number. Reports
// nothing.
bool es_try_parse_uint32_value(const EsValue& value, uint32_t& out);

// Compares words, folding the case of ASCII letters.
inline bool es_token_equals(ek::string_view a, ek::string_view b) {
    return ek::equals_ignoring_case(a, b);
}

// The ticks since start-up: the clock of `getTimeMs` and `os.clock`.
uint32_t es_elapsed_ticks();
