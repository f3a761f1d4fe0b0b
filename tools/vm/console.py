"""The machine typed at from standard input, its log on standard output: tools/console, and make run where there
is no display."""

import contextlib
import os
import stat
import sys
import time

from .accelerators import BootError, Outcome, boot_until_accepted
from .key_mode import has_hung_up, read_unless_hung_up, unread_bytes
from .keyboard import Keyboard
from .machine import POLL_SECONDS, Machine, MachineError


# A reader of the log that has taken nothing for this long is taken to have stopped.
STALLED_READER_SECONDS = 2

READER_GONE = "the log's reader has gone, so the machine is switched off"


class Log:
    """The console log's way out, a binary stream, and what its reader has taken of it where it is a pipe.

    The reader of a pipe may show the log on this same terminal, as tee does. Nothing orders what that reader
    writes there and what the keyboard draws, so the keyboard draws only once the reader has taken the whole log,
    which such a reader shows as it takes it. A reader that has gone, as head does once it has its lines, ends the
    machine at once, also while nothing is being written. One that has taken nothing for a while has stopped: it is
    not waited for again until it has taken more, so that neither each prompt nor the end of the machine waits on
    it."""

    def __init__(self, stream):
        self._stream = stream
        self._written = 0
        self._stalled_at = None  # what the reader had taken when it stopped

    @property
    def pipe(self):
        """The pipe to the reader, as a file descriptor, or None where the log goes elsewhere."""
        fd = self._stream.fileno()
        return fd if stat.S_ISFIFO(os.fstat(fd).st_mode) else None

    def write(self, text):
        try:
            self._stream.write(text)
            self._stream.flush()
        except BrokenPipeError:
            raise self._reader_gone() from None
        self._written += len(text)

    def check_reader(self):
        """Raises MachineError once the reader has gone."""
        if self.pipe is not None and has_hung_up(self.pipe):
            raise self._reader_gone()

    def _reader_gone(self):
        # What is still buffered has nowhere to go, and would be tried again, and complained of, at the exit.
        nowhere = os.open(os.devnull, os.O_WRONLY)
        os.dup2(nowhere, self._stream.fileno())
        os.close(nowhere)
        return MachineError(READER_GONE)

    def wait_until_taken(self):
        if (fd := self.pipe) is None or self._stalled_at == self._taken():
            return
        self._stalled_at, taken, since = None, self._taken(), time.monotonic()
        while taken < self._written and not has_hung_up(fd):
            if time.monotonic() - since >= STALLED_READER_SECONDS:
                self._stalled_at = taken
                return
            time.sleep(POLL_SECONDS)
            if (now_taken := self._taken()) != taken:
                taken, since = now_taken, time.monotonic()

    def _taken(self):
        return self._written - unread_bytes(self._stream.fileno())


log = Log(sys.stdout.buffer)


def write_log(text):
    log.write(text)


def as_keys(lines):
    return lines.replace(b"\r\n", b"\n")


def type_at_terminal(machine, keyboard):
    """The log holds no prompt until a line is finished, so the keyboard shows one meanwhile. It comes after the
    log on the screen, and so does whatever is said when the machine fails."""
    try:
        while True:
            prompt = machine.wait_for_prompt()
            log.wait_until_taken()
            line = keyboard.read_line(prompt)
            log.check_reader()
            if line is None:
                return
            machine.send(line + b"\n")
    finally:
        log.wait_until_taken()


def type_from_stream(machine):
    """Types ahead, but never waits for input while there may be output to pass on."""
    unfinished = b""
    machine.wait_for_prompt()
    while chunk := read_unless_hung_up(sys.stdin.fileno(), 1 << 16, log.pipe):
        lines, line_end, unfinished = (unfinished + chunk).rpartition(b"\n")
        machine.send(as_keys(lines + line_end))
        machine.wait_for_prompt()
    log.check_reader()
    if unfinished:
        machine.send(as_keys(unfinished + b"\n"))
        machine.wait_for_prompt()


def at_terminal():
    return sys.stdin.isatty()


def keyboard():
    """The terminal's keyboard while standard input is a terminal, and otherwise nothing, for input read as a
    stream. The machine's copy of a typed line replaces it where the log is on the screen."""
    if not at_terminal():
        return contextlib.nullcontext()
    return Keyboard(sys.stdin.fileno(), sys.stderr, in_place=sys.stdout.isatty(), watched=log.pipe)


def serve(machine, keys=None):
    """Starts the machine and types standard input at it, at `keys` if standard input is a terminal."""
    machine.start()
    if keys:
        type_at_terminal(machine, keys)
    else:
        type_from_stream(machine)


def run_in_terminal(disk, accelerators, say):
    """make run's console: boots `disk` in place until the input ends. `accelerators` and `say` are as for
    window.run."""
    with keyboard() as keys:

        def boot(choice):
            try:
                with Machine(write_log, disk=disk, accelerators=choice) as machine:
                    serve(machine, keys)
                return Outcome(False, False, "")
            except MachineError as error:
                return Outcome(True, error.kvm_failed, str(error))

        outcome = boot_until_accepted(disk, accelerators, boot, say)
    if outcome.failed:
        raise BootError(f"console: {outcome.complaints}")
