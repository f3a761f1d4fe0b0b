// The stack that holds the evaluator's temporaries, call arguments and most local variables.
//
// With every live value in here, the tree walker's own functions hold nothing that needs a destructor. That
// matters for speed: such a function would have to register an exception frame each time it is entered.
// In exchange, whoever catches an exception cuts this stack back to where it was.
//
// The stack lives on the heap and grows as far as memory allows, and growing moves it. So no address on it
// may be kept across anything that can push: whoever needs a value later keeps its position, the count of
// values beneath it. The one exception is the slots of the block environments in use, which the stack
// knows and moves along.
#pragma once

#include "lua/values/environment.h"
#include "lua/values/errors.h"
#include "runtime/base/memory.h"

namespace eskarn::lua {

// The environment of a block that creates no function, whose slots lie on the value stack. It is attached
// to the stack while the block runs.
struct StackEnvironment : Environment {
    StackEnvironment* attachedBefore = nullptr;
};

class ValueStack {
public:
    ValueStack() = default;
    ValueStack(const ValueStack&) = delete;
    ~ValueStack() {
        popTo(0);
        ek::free(base);
    }

    // A position is the number of values beneath a place, so it survives a move of the whole stack.
    size_t size() const noexcept { return static_cast<size_t>(next - base); }
    Value* at(size_t position) const noexcept { return base + position; }
    // Where the next value will go.
    Value* end() const noexcept { return next; }
    Value& top() const noexcept { return next[-1]; }

    ValueSpan from(size_t first) const noexcept { return ValueSpan(base + first, size() - first); }

    // `value` may lie on the stack itself.
    Value& push(const Value& value) {
        if (isFull()) [[unlikely]]
            return pushWhileGrowing(value);
        return *new (next++) Value(value);
    }
    Value& pushNil() {
        makeRoom(1);
        return *new (next++) Value();
    }
    // Copies of the values of each run in turn. The runs may lie on the stack.
    void pushCopies(std::initializer_list<ValueSpan> runs);

    // For a value that was built at end(), after a look at isFull().
    bool isFull() const noexcept { return next == limit; }
    void adoptNext() noexcept { ++next; }

    void pop() noexcept { (--next)->~Value(); }
    // Pops down to `position`, if the stack reaches beyond it. Positions are compared as counts, not as
    // addresses: before the first push there is no array to point into.
    void popTo(size_t position) noexcept {
        for (size_t used = size(); used > position; --used) pop();
    }
    // Pushes nils up to `position`, if the stack ends before it.
    void padTo(size_t position) {
        const size_t used = size();
        if (position <= used) return;
        makeRoom(position - used);
        for (size_t missing = position - used; missing > 0; --missing) new (next++) Value();
    }
    void resizeTo(size_t position) {
        if (size() == position) return;
        popTo(position);
        padTo(position);
    }

    // Takes out the values from `first` up to `kept`; those from `kept` on move down in their place.
    [[gnu::always_inline]] void erase(size_t first, size_t kept) noexcept {
        Value* to = base + first;
        for (Value* value = to; value != base + kept; ++value) value->~Value();
        for (Value* from = base + kept; from != next; ++from) new (to++) Value(ek::move(*from));
        next = to;
    }

    // Each block environment whose slots lie here is attached while the block runs, innermost last.
    void attach(StackEnvironment& env) noexcept { env.attachedBefore = ek::exchange(attached, &env); }
    void detach(StackEnvironment& env) noexcept { attached = env.attachedBefore; }

    // What an exception may leave behind: values above the mark, and environments of blocks it has left.
    struct Mark {
        size_t size;
        StackEnvironment* attached;
    };
    Mark mark() const noexcept { return {size(), attached}; }
    void cutBackTo(const Mark& mark) noexcept {
        popTo(mark.size);
        attached = mark.attached;
    }

private:
    static constexpr size_t kFirstCapacity = 1024;

    size_t room() const noexcept { return static_cast<size_t>(limit - next); }
    // Room for `count` more values at least, moving the stack if need be.
    void makeRoom(size_t count) {
        if (room() < count) [[unlikely]]
            grow(count);
    }
    [[gnu::noinline]] Value& pushWhileGrowing(const Value& value);
    [[gnu::noinline]] void grow(size_t count);

    Value* base = nullptr;
    Value* limit = nullptr;
    Value* next = nullptr;
    StackEnvironment* attached = nullptr;
};

}  // namespace eskarn::lua
