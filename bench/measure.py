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


def best_of_samples(sample, samples=SAMPLES):
    """The seconds of one call, from `sample(calls)`, which gives the seconds that so many calls take. A first
    call, not counted, warms the caches and tells how many calls a sample needs."""
    first = sample(1)
    calls = 1 if first >= SAMPLE_SECONDS else int(SAMPLE_SECONDS / max(first, 1e-7)) + 1
    return min(sample(calls) / calls for _ in range(samples))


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


def process_seconds(command, samples=SAMPLES, **options):
    """The seconds of one run of a command, which must succeed, and what it printed the last time."""
    printed = None

    def sample(calls):
        nonlocal printed
        before = children_cpu_time()
        for _ in range(calls):
            printed = subprocess.run(command, stdout=subprocess.PIPE, check=True, **options).stdout
        return children_cpu_time() - before

    return best_of_samples(sample, samples), printed
