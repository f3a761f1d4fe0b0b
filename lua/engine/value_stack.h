// The stack that holds the evaluator's temporaries, call arguments and most local variables.
//
// With every live value in here, the tree walker's own functions hold nothing that needs a destructor. That
// matters for speed: such a function would have to register an exception frame each time it is entered.
// In exchange, whoever catches an exception cuts this stack back to where it was.
//
// The storage never moves, so pointers into it stay valid for as long as their values are on it.
#pragma once

#include "lua/values/errors.h"
#include "lua/values/value.h"

namespace eskarn::lua {

class ValueStack {
public:
    ValueStack()
        : base(static_cast<Value*>(operator new(kCapacity * sizeof(Value)))),
          limit(base + kCapacity),
          next(base) {}
    ValueStack(const ValueStack&) = delete;
    ~ValueStack() {
        popTo(base);
        operator delete(base);
    }

    // Where the next value will go.
    Value* end() const noexcept { return next; }
    Value& top() const noexcept { return next[-1]; }

    Value& push(const Value& value) { return *new (claim()) Value(value); }
    Value& pushNil() { return *new (claim()) Value(); }

    void pop() noexcept { (--next)->~Value(); }
    void popTo(Value* position) noexcept {
        while (next > position) pop();
    }

    // Leaves exactly `count` values from `first` on, dropping the surplus or padding with nil.
    void resize(Value* first, size_t count) {
        while (static_cast<size_t>(next - first) > count) pop();
        while (static_cast<size_t>(next - first) < count) pushNil();
    }

    // Drops everything from `position` on except the topmost `count` values, which move down to it.
    void keepTop(Value* position, size_t count) noexcept {
        Value* kept = next - count;
        for (size_t i = 0; i < count; ++i) position[i] = ek::move(kept[i]);
        popTo(position + count);
    }

private:
    // Ordinary functions use up the native stack first.
    static constexpr size_t kCapacity = 256 * 1024;

    void* claim() {
        if (next == limit) failStackOverflow();
        return next++;
    }

    Value* const base;
    Value* const limit;
    Value* next;
};

}  // namespace eskarn::lua
