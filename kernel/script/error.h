// Script errors: printed with the line they happened on or, inside `pcall`, only recorded.
//
// An error is reported once, where it is found; from there a false result travels up and ends the run.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "runtime/ek/string_view.h"

// The statement being run.
struct EsLineContext {
    size_t index;  // from 0; messages show it plus one
    const char* text;
};

// Both return false, so that `return es_errorf(...)` reports and fails. `near` may be empty.
[[gnu::cold, gnu::format(printf, 3, 4)]] bool es_errorf(const EsLineContext& context, ek::string_view near,
                                                        const char* format, ...);
[[gnu::cold]] bool es_verrorf(const EsLineContext& context, ek::string_view near, const char* format,
                              va_list arguments);

// Where errors go instead of the console while a protected call runs. A later error replaces an earlier one.
struct EsProtectedError {
    char text[256] = {};
};

// For its lifetime, errors are recorded in `destination`, or printed when that is null.
class EsErrorRedirection {
public:
    explicit EsErrorRedirection(EsProtectedError* destination);
    ~EsErrorRedirection();
    EsErrorRedirection(const EsErrorRedirection&) = delete;

private:
    EsProtectedError* previous_;
};
