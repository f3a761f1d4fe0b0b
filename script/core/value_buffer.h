// A short-lived list of values, such as the arguments of a call. The first few need no allocation.
#pragma once

#include "script/core/value.h"

namespace eskarn::script {

class ValueBuffer {
public:
    ValueBuffer() {}
    ValueBuffer(const ValueBuffer&) = delete;
    ~ValueBuffer() {
        for (size_t i = 0; i < placed_; ++i) places_[i].~Variable();
    }

    void push(Variable value) {
        if (placed_ < kPlaces) {
            new (&places_[placed_++]) Variable(ek::move(value));
        } else {
            spill(ek::move(value));
        }
    }

    Arguments values() const {
        return spilled_.empty() ? Arguments(places_, placed_) : asArguments(spilled_);
    }

private:
    static constexpr size_t kPlaces = 8;

    [[gnu::noinline]] void spill(Variable value) {
        if (spilled_.empty()) {
            for (Variable& placed : places_) spilled_.push_back(ek::move(placed));
        }
        spilled_.push_back(ek::move(value));
    }

    size_t placed_ = 0;
    union {
        Variable places_[kPlaces];
    };
    ek::vector<Variable> spilled_;
};

}  // namespace eskarn::script
