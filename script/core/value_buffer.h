// A short-lived list of values, such as the arguments of a call. The first few need no allocation.
#pragma once

#include "script/core/errors.h"
#include "script/core/value.h"

namespace eskarn::script {

class ValueBuffer {
public:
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
    static constexpr size_t kPlaces = 8;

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

}  // namespace eskarn::script
