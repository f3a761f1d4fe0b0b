"""What the terminal's keyboard spends on one long pasted line: ten times the line, about ten times the time."""

import contextlib
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios

from bench.measure import report
from tools.vm import ROOT

RUNS = 5
SHORT, LONG = 20_000, 200_000
TARGET = 12

# Reads one line at a terminal, and says the processor time that took.
READ_ONE_LINE = """
import sys, time
from tools.vm.keyboard import Keyboard
with Keyboard(sys.stdin.fileno(), sys.stderr, in_place=True) as keyboard:
    print("ready", flush=True)
    start = time.process_time()
    keyboard.read_line(b"@ ")
    print(time.process_time() - start)
"""


def paste_once(length):
    keys, terminal = os.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    process = subprocess.Popen([sys.executable, "-c", READ_ONE_LINE], stdin=terminal, stderr=terminal,
                               stdout=subprocess.PIPE, env={**os.environ, "PYTHONPATH": str(ROOT)})
    os.close(terminal)
    process.stdout.readline()
    typed = memoryview(b"x" * length + b"\r")
    os.set_blocking(keys, False)  # a write that waited for room would keep the keyboard's drawing waiting too
    while typed or process.poll() is None:
        readable, writable, _ = select.select([keys], [keys] if typed else [], [], 0.1)
        if writable:
            with contextlib.suppress(BlockingIOError):
                typed = typed[os.write(keys, typed):]
        if readable:
            try:
                os.read(keys, 1 << 16)
            except BlockingIOError:
                pass
            except OSError:  # the keyboard has ended, and closed the terminal
                break
    os.close(keys)
    return float(process.stdout.read())


def quickest(length):
    return min(paste_once(length) for _ in range(RUNS))


short, long = quickest(SHORT), quickest(LONG)
report(f"a pasted line of {LONG} bytes", long, f"one of {SHORT} bytes", short, TARGET)
