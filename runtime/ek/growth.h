// How containers grow when memory is short.
#pragma once

#include <stddef.h>

namespace ek::detail {

// Asks `try_capacity` for `wanted`, then for less and less, down to `needed`. Falling straight back to
// `needed` would leave no room to spare, and every further append would copy the whole content.
template <class Attempt>
bool try_capacities(size_t needed, size_t wanted, Attempt try_capacity) noexcept {
    for (size_t spare = wanted > needed ? wanted - needed : 0; !try_capacity(needed + spare); spare /= 2) {
        if (spare == 0) return false;
    }
    return true;
}

}  // namespace ek::detail
