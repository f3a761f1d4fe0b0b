// The Mersenne Twister MT19937, behind the scripts' random numbers.
#pragma once

#include "runtime/base/language.h"

namespace ek {

class mt19937 {
public:
    explicit mt19937(uint32_t value) noexcept { seed(value); }

    void seed(uint32_t value) noexcept;
    uint32_t operator()() noexcept;

private:
    static constexpr size_t kWords = 624;

    void twist() noexcept;

    uint32_t state_[kWords];
    size_t next_;  // kWords when the state is used up
};

}  // namespace ek
