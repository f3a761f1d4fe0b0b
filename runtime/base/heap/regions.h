// Which memory belongs to the heap.
#pragma once

#include "runtime/base/runtime_state.h"

namespace ek::heap {

// Below this lie the fixed records and the running program.
inline constexpr uint64_t kHeapFloor = 0x300000;

// The runtime state's ranges from kHeapFloor upward, sorted, with those that touch made one.
class Regions {
public:
    struct Region {
        uint64_t start;
        uint64_t end;
    };

    explicit Regions(const RuntimeState& state) noexcept;

    // What to use when the ranges give no block at all.
    static Region fallback(const RuntimeState& state) noexcept;

    const Region* begin() const noexcept { return regions_; }
    const Region* end() const noexcept { return regions_ + count_; }

private:
    void add(uint64_t start, uint64_t end) noexcept;
    void merge() noexcept;

    Region regions_[RuntimeState::kMaxRanges64];
    size_t count_ = 0;
};

}  // namespace ek::heap
