// Cleanup that runs however a scope is left.
#pragma once

#include "runtime/ek/utility.h"

namespace ek {

template <class Action>
class [[nodiscard]] scope_exit {
public:
    explicit scope_exit(Action action) noexcept : action_(ek::move(action)) {}
    scope_exit(const scope_exit&) = delete;
    scope_exit& operator=(const scope_exit&) = delete;

    ~scope_exit() {
        if (armed_) action_();
    }

    // Calls the cleanup off.
    void release() noexcept { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};

// Gives a variable another value until the end of the scope.
template <class T>
class [[nodiscard]] scoped_value {
public:
    template <class U>
    scoped_value(T& place, U&& value) noexcept
        : place_(place), old_(ek::exchange(place, ek::forward<U>(value))) {}
    scoped_value(const scoped_value&) = delete;
    scoped_value& operator=(const scoped_value&) = delete;
    ~scoped_value() { place_ = ek::move(old_); }

private:
    T& place_;
    T old_;
};

}  // namespace ek
