// The exceptions that the programs throw and catch at their prompts.
#pragma once

#include "runtime/ek/string.h"

namespace ek {

class exception {
public:
    virtual ~exception() = default;
    virtual const char* what() const noexcept = 0;
};

class runtime_error : public exception {
public:
    explicit runtime_error(string message) noexcept : message_(ek::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    // The whole message, also past a NUL.
    const string& message() const noexcept { return message_; }

private:
    string message_;
};

// For callers of the pattern matcher, which itself finds no pattern malformed.
class regex_error : public runtime_error {
public:
    using runtime_error::runtime_error;
};

}  // namespace ek
