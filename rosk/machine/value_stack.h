// The one stack that holds the locals and operands of every call in progress.
//
// It grows by segments, so a value never moves and callers can pass pointers into it. Nothing is released
// while an exception passes through a call; whoever catches it unwinds to a mark. That keeps destructors, and
// with them the cost of registering an exception frame, out of the machine's loop.
#pragma once

#include "rosk/value.h"

namespace eskarn::ruby {

class ValueStack {
public:
    struct Mark {
        RubyValue* top;
        RubyValue* limit;  // tells the segments apart
    };

    ValueStack() = default;
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    ~ValueStack();

    Mark mark() const noexcept { return {top, limit}; }
    size_t room() const noexcept { return limit - top; }

    // Makes room for `count` adjacent values, perhaps in a new segment. False when there is no memory.
    bool reserve(size_t count) noexcept { return room() >= count || enterSegment(count); }

    void push(RubyValue value) noexcept { new (top++) RubyValue(ek::move(value)); }
    RubyValue pop() noexcept { return ek::move(*--top); }

    void dropTo(RubyValue* newTop) noexcept {
        for (RubyValue* value = newTop; value != top; ++value) value->~RubyValue();
        top = newTop;
    }

    // Puts a result in the place of the `count` values that it was computed from.
    void replace(size_t count, RubyValue result) noexcept {
        dropTo(top - count);
        push(ek::move(result));
    }

    void unwindTo(Mark mark) noexcept {
        while (limit != mark.limit) leaveSegment();
        dropTo(mark.top);
    }

    RubyValue* top = nullptr;  // the first free place; memory from here to the limit holds no values

private:
    // A header, followed by the values.
    struct Segment {
        Segment* below;
        Mark resume;  // where the segment below was left
        size_t capacity;

        RubyValue* values() noexcept { return reinterpret_cast<RubyValue*>(this + 1); }
    };

    bool enterSegment(size_t count) noexcept;
    void leaveSegment() noexcept;

    RubyValue* limit = nullptr;
    Segment* current = nullptr;
    Segment* spare = nullptr;  // the last one left, so that calls across a boundary do not allocate each time
};

}  // namespace eskarn::ruby
