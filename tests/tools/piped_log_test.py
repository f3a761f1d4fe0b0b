"""The console log through a pipe: the keyboard waits until the reader has taken it, but a reader that has stopped
is waited for once, until it takes more. The pipe is real; the clock is played, so that no wait is spent."""

import os
import unittest
import unittest.mock

from tools.vm import console

LINE = b"a line of the log\n"


class Clock:
    """Stands in for the console's clock. `reads` holds the seconds at which the reader takes all there is."""

    def __init__(self, pipe):
        self.pipe, self.now, self.reads = pipe, 0.0, []

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds
        while self.reads and self.reads[0] <= self.now:
            self.reads.pop(0)
            os.read(self.pipe, 1 << 16)


class PipedLog(unittest.TestCase):
    def test_a_stopped_reader_is_waited_for_once_until_it_reads_again(self):
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        clock = Clock(reader)
        self.enterContext(unittest.mock.patch.object(console, "time", clock))
        log = console.Log(self.enterContext(open(writer, "wb")))
        stalled = console.STALLED_READER_SECONDS
        for reads, waited in [
            ([], stalled),  # it stops
            ([], 0),  # and is not waited for again
            ([0.5], 0),  # nor while it takes more, while the line is edited
            ([0.5], 0.5),  # but then again, until it has taken the log
            ([], stalled),  # it stops again
            ([], 0),
        ]:
            with self.subTest(reads=reads):
                clock.reads = [clock.now + seconds for seconds in reads]
                log.write(LINE)
                started = clock.now
                log.wait_until_taken()
                self.assertAlmostEqual(clock.now - started, waited, delta=0.01)
                clock.sleep(1)  # while the line is edited


if __name__ == "__main__":
    unittest.main()
