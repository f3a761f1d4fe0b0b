// Lists of values: the arguments and the results of a call.
#pragma once

#include "lua/values/errors.h"
#include "lua/values/value.h"
#include "runtime/ek/span.h"
#include "runtime/ek/vector.h"

namespace eskarn::lua {

// A view of the arguments of a native call, valid until that call returns.
using ValueSpan = ek::span<const Value>;

// A list that keeps its first N values without allocating. How many values it gets is up to the script (a
// call may return millions), so running out of memory for it is an ordinary error that pcall catches.
template <size_t N>
class SmallValueStore {
public:
    SmallValueStore() = default;
    SmallValueStore(Value value) noexcept : inlineValues{ek::move(value)}, inlineCount(1) {}
    SmallValueStore(std::initializer_list<Value> values) { append({values.begin(), values.size()}); }

    void push(Value value) {
        if (!spilled() && inlineCount < N) {
            inlineValues[inlineCount++] = ek::move(value);
            return;
        }
        pushWhileSpilling(ek::move(value));
    }

    void append(ValueSpan values) {
        for (const Value& value : values) push(value);
    }

    size_t size() const { return spilled() ? overflow.size() : inlineCount; }
    Value* data() { return spilled() ? overflow.data() : inlineValues; }
    const Value* data() const { return spilled() ? overflow.data() : inlineValues; }
    const Value& operator[](size_t index) const { return data()[index]; }
    ValueSpan span() const { return {data(), size()}; }

private:
    bool spilled() const { return !overflow.empty(); }

    // The list stays whole when there is no room for one more.
    [[gnu::noinline]] void pushWhileSpilling(Value value) {
        if (!spilled()) {
            if (!overflow.try_reserve(2 * N)) failOutOfMemory(kCollectingValues);
            for (Value& held : inlineValues) overflow.push_back(ek::move(held));
        }
        if (!overflow.try_push_back(ek::move(value))) failOutOfMemory(kCollectingValues);
    }

    Value inlineValues[N];
    size_t inlineCount = 0;
    ek::vector<Value> overflow;  // all the values, once there are more than N
};

using MultiValue = SmallValueStore<2>;

inline const Value& firstOrNil(const MultiValue& values) {
    return values.size() == 0 ? kNil : values[0];
}

}  // namespace eskarn::lua
