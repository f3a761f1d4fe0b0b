// The one defence against running out of stack.
//
// The kernel and its programs share an 8 MiB stack with nothing beneath it to catch an overrun.
// Every recursion whose depth a script or a file controls asks `stack_has_room` and, when the answer
// is no, fails with its language's ordinary error.
#pragma once

#include "runtime/base/language.h"

namespace ek {

inline constexpr size_t kStackBudget = 6 * 1024 * 1024;

namespace detail {
inline uintptr_t stack_limit = 0;
}  // namespace detail

// Called once, on entry to the kernel or a program.
inline void note_stack_base() noexcept {
    detail::stack_limit = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - kStackBudget;
}

// With `reserve`, whether that many bytes of the budget are left.
inline bool stack_has_room(size_t reserve = 0) noexcept {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > detail::stack_limit + reserve;
}

}  // namespace ek
