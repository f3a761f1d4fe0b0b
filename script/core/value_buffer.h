// A short-lived list of values, such as the arguments of a call. The first few need no allocation.
#pragma once

#include "script/core/errors.h"
#include "script/core/value.h"

namespace eskarn::script {

class ValueBuffer {
public:
    static constexpr size_t kPlaces = 8;

    ValueBuffer() {}
    ValueBuffer(const ValueBuffer&) = delete;
    [[gnu::always_inline]] ~ValueBuffer() {
        if (size_ > kPlaces) {
            delete spilled_;
        } else {
            for (size_t i = 0; i < size_; ++i) places_[i].~Variable();
        }
    }

    [[gnu::always_inline]] void push(Variable value) {
        if (size_ < kPlaces) {
            new (&places_[size_]) Variable(ek::move(value));
        } else {
            spill(ek::move(value));
        }
        ++size_;
    }

    Arguments values() const { return Arguments(size_ > kPlaces ? spilled_->data() : places_, size_); }

private:
    // The list stays whole when there is no room for one more.
    [[gnu::noinline]] void spill(Variable value) {
        if (size_ == kPlaces) {
            auto* all = new ek::vector<Variable>;
            if (!all->try_reserve(2 * kPlaces)) {
                delete all;
                fail(kNoRoomForArray);
            }
            for (Variable& placed : places_) all->push_back(ek::move(placed));
            spilled_ = all;
        }
        if (!spilled_->try_push_back(ek::move(value))) fail(kNoRoomForArray);
    }

    size_t size_ = 0;
    union {
        Variable places_[kPlaces];
        ek::vector<Variable>* spilled_;  // all the values, once there are more
    };
};

// The first few values of a list, while none of them owns anything. It has no destructor to run, so the
// function that keeps one registers no unwinding frame for it. A value that does own something must be
// moved out before anything else can throw: `place` says so.
class UnownedValues {
public:
    // As many as a ValueBuffer holds without allocating, so that one can take them over without failing.
    static constexpr size_t kPlaces = ValueBuffer::kPlaces;

    bool full() const { return size_ == kPlaces; }

    // False when the value owns something, and has to be taken out at once.
    [[gnu::always_inline]] bool place(Variable value) noexcept {
        Variable* placed = new (&places_[size_++]) Variable(ek::move(value));
        return ownsNothing(*placed);
    }

    // For whoever takes the values over: each is left nil once moved from.
    ek::span<Variable> values() { return {reinterpret_cast<Variable*>(places_), size_}; }

private:
    struct alignas(Variable) Place {
        unsigned char bytes[sizeof(Variable)];
    };
    Place places_[kPlaces];
    size_t size_ = 0;
};

}  // namespace eskarn::script
