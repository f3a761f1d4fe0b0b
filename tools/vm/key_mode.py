"""The terminal with its echo and line mode off, for the keyboard that edits and draws lines itself.

A program that ends or stops and leaves the terminal so would leave the user's shell typing blind. So the mode is
given back on every way out: at the end of its `with` block, which an exception or Ctrl-C unwinds too; before a
signal whose default ends the process, which then ends it as it would have; and while Ctrl-Z stops the process,
after which it is taken again.
"""

import contextlib
import fcntl
import os
import select
import signal
import struct
import termios

# A hang-up, kill's own signal, and Ctrl-\. Ctrl-C raises KeyboardInterrupt, which the `with` block meets.
ENDING_SIGNALS = (signal.SIGHUP, signal.SIGTERM, signal.SIGQUIT)
STOPPING_SIGNAL = signal.SIGTSTP  # Ctrl-Z

# What the terminal's line mode keeps for its end-of-input key, where that key was typed while the mode was on.
LINE_MODE_END_OF_INPUT = b"\x00"


def unread_bytes(fd):
    """How many bytes a terminal or a pipe holds that nobody has read yet."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, bytes(4)))[0]


def has_hung_up(fd):
    """Whether `fd` reports an error or a hang-up, as a pipe does once its reader has gone."""
    return bool(_hang_ups(fd).poll(0))


def read_unless_hung_up(fd, size, watched=None):
    """Waits for at most `size` bytes from `fd`. Gives None instead once `watched`, if given, reports an error or a
    hang-up, as a pipe does when its reader has gone."""
    if watched is not None:
        waiting = _hang_ups(watched)
        waiting.register(fd, select.POLLIN)
        if any(ready == watched for ready, _ in waiting.poll()):
            return None
    return os.read(fd, size)


def _hang_ups(fd):
    waiting = select.poll()
    waiting.register(fd, 0)  # errors and hang-ups are reported whatever is asked for
    return waiting


class KeyMode:
    """While entered, the terminal `keys` hands over each key as it is typed, and shows none. `before_ending` is
    called before a signal ends the process, and `on_return` once the mode is taken again after a stop. (A shell
    starts its own row when a job stops, so nothing is called before that.)"""

    def __init__(self, keys, before_ending, on_return):
        self._keys, self._before_ending, self._on_return = keys, before_ending, on_return

    def __enter__(self):
        self._saved = termios.tcgetattr(self._keys)
        self._previous = {number: signal.signal(number, self._end) for number in ENDING_SIGNALS}
        self._previous[STOPPING_SIGNAL] = signal.signal(STOPPING_SIGNAL, self._stop)
        self._take()
        return self

    def __exit__(self, *_):
        self._give_back()
        for number, handler in self._previous.items():
            signal.signal(number, handler)

    @staticmethod
    @contextlib.contextmanager
    def signals_held():
        """Holds the signals whose handlers draw until the block ends, so that a handler never runs between a write
        to the screen and the note of what it drew."""
        held = {*ENDING_SIGNALS, STOPPING_SIGNAL}
        signal.pthread_sigmask(signal.SIG_BLOCK, held)
        try:
            yield
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, held)

    def typed_before(self):
        """Reads the keys that were typed before the mode was taken, with the terminal's own end-of-input key where
        its line mode kept a mark for it."""
        waiting = unread_bytes(self._keys)
        keys = os.read(self._keys, waiting) if waiting else b""
        return keys.replace(LINE_MODE_END_OF_INPUT, self._saved[6][termios.VEOF])

    def _take(self):
        mode = [*self._saved[:6], list(self._saved[6])]
        mode[3] &= ~(termios.ICANON | termios.ECHO)  # Ctrl-C, Ctrl-\ and Ctrl-Z still send their signals
        mode[6][termios.VMIN], mode[6][termios.VTIME] = 1, 0
        termios.tcsetattr(self._keys, termios.TCSANOW, mode)  # keeps what was typed ahead already

    def _give_back(self):
        with contextlib.suppress(termios.error):  # a terminal that has hung up needs nothing back
            termios.tcsetattr(self._keys, termios.TCSANOW, self._saved)

    def _end(self, number, _frame):
        self._before_ending()
        self._give_back()
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)

    def _stop(self, number, _frame):
        self._give_back()
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)  # the process stands here until the shell lets it go on
        signal.signal(number, self._stop)
        self._take()
        self._on_return()
