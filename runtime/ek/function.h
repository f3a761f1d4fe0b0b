// An owned, copyable callable of any type.
#pragma once

#include "runtime/ek/unique_ptr.h"

namespace ek {

template <class Signature>
class function;

template <class Result, class... Parameters>
class function<Result(Parameters...)> {
public:
    constexpr function() noexcept = default;
    constexpr function(nullptr_t) noexcept {}

    template <class Callable>
    requires(!is_same_v<Callable, function> && requires(Callable & callable, Parameters&&... arguments) {
        static_cast<Result>(callable(ek::forward<Parameters>(arguments)...));
    }) function(Callable callable)
    noexcept : holder_(new holder<Callable>(ek::move(callable))) {}

    function(const function& other) noexcept : holder_(other ? other.holder_->clone() : nullptr) {}
    function(function&&) noexcept = default;

    function& operator=(function other) noexcept {
        holder_ = ek::move(other.holder_);
        return *this;
    }

    explicit operator bool() const noexcept { return holder_ != nullptr; }

    // The function must not be empty.
    Result operator()(Parameters... arguments) const {
        return holder_->invoke(ek::forward<Parameters>(arguments)...);
    }

private:
    struct base {
        virtual ~base() = default;
        virtual Result invoke(Parameters&&... arguments) = 0;
        virtual base* clone() const = 0;
    };

    template <class Callable>
    struct holder final : base {
        explicit holder(Callable held) : callable(ek::move(held)) {}

        Result invoke(Parameters&&... arguments) override {
            return static_cast<Result>(callable(ek::forward<Parameters>(arguments)...));
        }
        base* clone() const override { return new holder(callable); }

        Callable callable;
    };

    unique_ptr<base> holder_;
};

}  // namespace ek
