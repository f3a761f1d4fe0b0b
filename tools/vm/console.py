"""The machine typed at from standard input, its log on standard output: tools/console, and make run where there
is no display."""

import contextlib
import os
import select
import stat
import sys
import time

from .accelerators import BootError, Outcome, boot_until_accepted
from .key_mode import unread_bytes
from .keyboard import Keyboard
from .machine import POLL_SECONDS, Machine, MachineError


# A reader of the log that has taken nothing for this long is taken to have stopped.
STALLED_READER_SECONDS = 2


def write(stream, data):
    stream.buffer.write(data)
    stream.buffer.flush()


def write_log(text):
    write(sys.stdout, text)


def wait_until_log_taken():
    """Standard output may be a pipe whose reader shows the log on this same terminal, as tee does. Nothing orders
    what that reader writes there and what the keyboard draws, so the keyboard draws only once the reader has taken
    the whole log, which such a reader shows as it takes it. A reader that is gone takes nothing more, and one that
    has stopped taking is not waited for, so that neither the prompt nor the end of the machine waits on it."""
    if not stat.S_ISFIFO(os.fstat(sys.stdout.fileno()).st_mode):
        return
    reader_gone = select.poll()
    reader_gone.register(sys.stdout.fileno(), 0)  # the error that a pipe without a reader reports
    waiting, since = unread_bytes(sys.stdout.fileno()), time.monotonic()
    while waiting and not reader_gone.poll(0) and time.monotonic() - since < STALLED_READER_SECONDS:
        time.sleep(POLL_SECONDS)
        if (now_waiting := unread_bytes(sys.stdout.fileno())) != waiting:
            waiting, since = now_waiting, time.monotonic()


def as_keys(lines):
    return lines.replace(b"\r\n", b"\n")


def type_at_terminal(machine, keyboard):
    """The log holds no prompt until a line is finished, so the keyboard shows one meanwhile. It comes after the
    log on the screen, and so does whatever is said when the machine fails."""
    try:
        while True:
            prompt = machine.wait_for_prompt()
            wait_until_log_taken()
            if (line := keyboard.read_line(prompt)) is None:
                return
            machine.send(line + b"\n")
    finally:
        wait_until_log_taken()


def type_from_stream(machine):
    """Types ahead, but never waits for input while there may be output to pass on."""
    unfinished = b""
    machine.wait_for_prompt()
    while chunk := os.read(sys.stdin.fileno(), 1 << 16):
        lines, line_end, unfinished = (unfinished + chunk).rpartition(b"\n")
        machine.send(as_keys(lines + line_end))
        machine.wait_for_prompt()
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
    return Keyboard(sys.stdin.fileno(), sys.stderr, in_place=sys.stdout.isatty())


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
