"""Timing for the benchmarks written in Python, the same way as bench/measure.h does it for C++.

A figure is the processor time of one call of some work, taken as the quickest of several samples. A sample
repeats a short work until it has lasted long enough to time, so that a run of a tenth of the data is measured
as steadily as the full one, and two runs of `make bench` agree.
"""

import resource
import subprocess
import time

SAMPLE_SECONDS = 0.1  # how long a sample lasts at least
SAMPLES = 7  # and how many of them give a figure


def calls_per_sample(sample):
    """How many calls a sample needs, from a first call that is not counted and warms the caches."""
    first = sample(1)
    return 1 if first >= SAMPLE_SECONDS else int(SAMPLE_SECONDS / max(first, 1e-7)) + 1


def best_of_samples_together(samplers, samples=SAMPLES):
    """The seconds of one call of each of several works. `sample(calls)` gives the seconds that so many calls of
    one take. The works take turns sample by sample, so that a change in the machine's load meets them alike."""
    calls = [calls_per_sample(sample) for sample in samplers]
    best = [float("inf")] * len(samplers)
    for _ in range(samples):
        for at, sample in enumerate(samplers):
            best[at] = min(best[at], sample(calls[at]) / calls[at])
    return best


def best_of_samples(sample, samples=SAMPLES):
    return best_of_samples_together([sample], samples)[0]


def seconds(work, samples=SAMPLES):
    """The seconds of one call of `work`, in this process."""

    def sample(calls):
        start = time.process_time()
        for _ in range(calls):
            work()
        return time.process_time() - start

    return best_of_samples(sample, samples)


def children_cpu_time():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def processes_seconds(runs, samples=SAMPLES):
    """The seconds of one run of each of several commands, with what each printed the last time. A run is given as
    the keyword arguments of subprocess.run, the command as `args`; it must succeed."""
    printed = [b""] * len(runs)

    def sampler(at):
        def sample(calls):
            before = children_cpu_time()
            for _ in range(calls):
                printed[at] = subprocess.run(stdout=subprocess.PIPE, check=True, **runs[at]).stdout
            return children_cpu_time() - before

        return sample

    return list(zip(best_of_samples_together([sampler(at) for at in range(len(runs))], samples), printed))


def report(what, figure, yardstick_name, yardstick, target):
    """One line of `make bench`, as bench::report in measure.h writes it."""
    ratio = figure / yardstick
    print(f"{what}: {figure * 1e3:.3f} ms  vs {yardstick_name} {yardstick * 1e3:.3f} ms  "
          f"ratio {ratio:.2f} (target <= {target:g}){'' if ratio <= target else '  MISS'}", flush=True)
