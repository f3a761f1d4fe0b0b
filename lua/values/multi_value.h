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

    // Each of these can fail only once the values spill over, and only the spilling holds a copy of its own,
    // so that the common calls with few values need no unwinding frame around them. `value` may be one of
    // the list's own.
    void push(const Value& value) { pushOne(value); }
    void push(Value&& value) { pushOne(ek::move(value)); }

    // `values` must not lie in this list: spilling moves them.
    void append(ValueSpan values) {
        for (const Value& value : values) pushOne(value);
    }

    // The same as appending `values` to an empty list, for a caller that keeps nothing else to clean up.
    static SmallValueStore copyOf(ValueSpan values) {
        return values.size() > N ? spilledCopyOf(values) : SmallValueStore(values, kFitsInline);
    }

    size_t size() const { return spilled() ? overflow.size() : inlineCount; }
    Value* data() { return spilled() ? overflow.data() : inlineValues; }
    const Value* data() const { return spilled() ? overflow.data() : inlineValues; }
    const Value& operator[](size_t index) const { return data()[index]; }
    ValueSpan span() const { return {data(), size()}; }

private:
    enum FitsInline { kFitsInline };

    // Built in the caller's place, with no copy to move there afterwards.
    SmallValueStore(ValueSpan values, FitsInline) noexcept : inlineCount(values.size()) {
        for (size_t at = 0; at < inlineCount; ++at) inlineValues[at] = values[at];
    }

    bool spilled() const { return !overflow.empty(); }

    template <class V>
    void pushOne(V&& value) {
        if (!spilled() && inlineCount < N) {
            inlineValues[inlineCount++] = ek::forward<V>(value);
            return;
        }
        pushWhileSpilling(ek::forward<V>(value));
    }

    // The list stays whole when there is no room for one more. The value is taken first: it may be one of
    // the inline values, which move out below, or lie in the overflow store, which may move as it grows.
    template <class V>
    [[gnu::noinline]] void pushWhileSpilling(V&& value) {
        Value pushed(ek::forward<V>(value));
        if (!spilled()) {
            if (!overflow.try_reserve(2 * N)) failOutOfMemory(kCollectingValues);
            for (Value& held : inlineValues) overflow.push_back(ek::move(held));
        }
        if (!overflow.try_push_back(ek::move(pushed))) failOutOfMemory(kCollectingValues);
    }

    [[gnu::noinline]] static SmallValueStore spilledCopyOf(ValueSpan values) {
        SmallValueStore copy;
        copy.append(values);
        return copy;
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
