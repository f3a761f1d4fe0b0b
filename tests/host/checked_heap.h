// What tests can ask of the heap in a sanitized build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The bytes asked for and not yet freed. The test's own containers count too, since `new` is ours.
size_t heap_bytes_in_use();

// While one of these lives, the heap refuses requests of more than `largest` bytes, but for the first
// `granted` of them.
class AllocationLimit {
public:
    explicit AllocationLimit(size_t largest, size_t granted = 0);
    AllocationLimit(const AllocationLimit&) = delete;
    ~AllocationLimit();

    // Counts the request against the limit.
    bool refuses(size_t size);
    bool has_refused() const { return has_refused_; }

private:
    size_t largest_;
    size_t granted_;
    bool has_refused_ = false;
    AllocationLimit* outer_;
};

}  // namespace host
