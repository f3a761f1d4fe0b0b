// Timing for the benchmarks. A figure means something only beside its yardstick from the same run.
//
// A figure is the processor time of one call of some work, taken as the quickest of several samples. A sample
// repeats a short work until it has lasted long enough to time, so that a run of a tenth of the data is
// measured as steadily as the full one, and two runs of `make bench` agree.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdio>
#include <ctime>

namespace bench {

// How long a sample lasts at least, and how many of them give a figure.
constexpr double kSampleSeconds = 0.1;
constexpr int kSamples = 7;

inline double cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The seconds of one call, from `sample(calls)`, which gives the seconds that so many calls take. A first
// call, not counted, warms the caches and tells how many calls a sample needs.
template <class Sample>
double best_of_samples(Sample sample, int samples) {
    const double first = sample(1);
    const int calls =
        first >= kSampleSeconds ? 1 : static_cast<int>(kSampleSeconds / std::max(first, 1e-7)) + 1;
    double best = 1e300;
    for (int done = 0; done < samples; ++done) best = std::min(best, sample(calls) / calls);
    return best;
}

// The seconds of one call of `work`.
template <std::invocable Work>
double seconds(Work work, int samples = kSamples) {
    return best_of_samples(
        [&](int calls) {
            const double start = cpu_seconds();
            for (int call = 0; call < calls; ++call) work();
            return cpu_seconds() - start;
        },
        samples);
}

// The seconds of one call of `work(prepared)`, for work that needs something new each time: only `work` is
// timed, not `prepare()`, which makes what it works on, nor the release of that.
template <std::invocable Prepare, std::invocable<std::invoke_result_t<Prepare>&> Work>
double seconds(Prepare prepare, Work work, int samples = kSamples) {
    return best_of_samples(
        [&](int calls) {
            double total = 0;
            for (int call = 0; call < calls; ++call) {
                auto prepared = prepare();
                const double start = cpu_seconds();
                work(prepared);
                total += cpu_seconds() - start;
            }
            return total;
        },
        samples);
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
    std::fflush(stdout);
}

}  // namespace bench
