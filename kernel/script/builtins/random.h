// The step of the kernel's linear congruential generator.
#pragma once

#include <stdint.h>

inline uint32_t es_advance_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}
