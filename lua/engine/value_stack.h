// The stack that holds the evaluator's temporaries, call arguments and most local variables.
//
// With every live value in here, the tree walker's own functions hold nothing that needs a destructor. That
// matters for speed: such a function would have to register an exception frame each time it is entered.
// In exchange, whoever catches an exception cuts this stack back to where it was.
//
// The storage never moves, so pointers into it stay valid for as long as their values are on it.
#pragma once

#include "lua/values/errors.h"
#include "lua/values/multi_value.h"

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

    ValueSpan from(const Value* first) const noexcept { return ValueSpan(first, next - first); }

    Value& push(const Value& value) { return *new (claim()) Value(value); }
    Value& pushNil() { return *new (claim()) Value(); }

    // For a value that was built at end(), after a look at isFull().
    bool isFull() const noexcept { return next == limit; }
    void adoptNext() noexcept { ++next; }

    void pop() noexcept { (--next)->~Value(); }
    // Pops down to `position`, if the stack reaches beyond it.
    void popTo(Value* position) noexcept {
        while (next > position) pop();
    }
    // Pushes nils up to `position`, if the stack ends before it.
    void padTo(Value* position) {
        while (next < position) pushNil();
    }
    void resizeTo(Value* position) {
        if (next == position) return;
        popTo(position);
        padTo(position);
    }

    // Takes out the values from `first` up to `kept`; those from `kept` on move down in their place.
    void erase(Value* first, Value* kept) noexcept {
        for (Value* value = first; value != kept; ++value) value->~Value();
        for (Value* const last = next; kept != last; ++kept) new (first++) Value(ek::move(*kept));
        next = first;
    }

private:
    // Ordinary functions use up the native stack first.
    static constexpr size_t kCapacity = 256 * 1024;

    void* claim() {
        if (isFull()) failStackOverflow();
        return next++;
    }

    Value* const base;
    Value* const limit;
    Value* next;
};

}  // namespace eskarn::lua
