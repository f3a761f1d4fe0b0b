// Timing for the benchmarks. A figure means something only beside its yardstick from the same run.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

inline double cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The processor time of the quickest of a few runs.
template <class Work>
double seconds(Work work, int runs = 5) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double start = cpu_seconds();
        work();
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

// Keeps the optimiser from dropping the work that led to `value`.
template <class T>
void keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

inline void report(const char* what, double figure, const char* yardstick_name, double yardstick,
                   double target) {
    const double ratio = figure / yardstick;
    std::printf("%s: %.3f ms  vs %s %.3f ms  ratio %.2f (target <= %g)%s\n", what, figure * 1e3,
                yardstick_name, yardstick * 1e3, ratio, target, ratio <= target ? "" : "  MISS");
}

}  // namespace bench
