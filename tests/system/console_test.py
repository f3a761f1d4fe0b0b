"""tools/console: nothing is lost, and every bad end is reported."""

import contextlib
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time
import unittest
from pathlib import Path

from tests.system.harness import TIMEOUT_SECONDS, SystemTest, code_blocks, guide_section
from tests.tools.terminal_rows import COLUMNS, TerminalRows
from tools.vm import ROOT, qemu
from tools.vm.console import STALLED_READER_SECONDS

CODE_ADDRESS = 0x200000
QUIET_SECONDS = 3  # without a line of the log, once the first prompt has come

# Passes its input on, but takes each piece only a while after it came.
SLOW_RELAY = """
import os, time
while time.sleep(0.02) or (data := os.read(0, 1 << 16)):
    os.write(1, data)
"""

# Holds the pipe open and takes nothing from it.
STALLED_READER = """
import os, time
os.close(1)
time.sleep(3600)
"""


def running_commands():
    for path in Path("/proc").glob("[0-9]*/cmdline"):
        with contextlib.suppress(OSError):  # a process that has ended meanwhile
            yield path.read_bytes().decode(errors="replace")


class Console(SystemTest):
    def console(self, typed, *options, timeout=TIMEOUT_SECONDS):
        return subprocess.run([ROOT / "tools/console", "--timeout", str(timeout), *options], input=typed,
                              capture_output=True, text=True)

    def test_thousands_of_lines_in_and_out(self):
        lines = [f"REM {n} " + "x" * (n % 40) + "." for n in range(2000)]
        typed = "".join(f">{line}\n" for line in lines) + "forgotten\x1bLIST\nLIST\n\nLIST"
        shot = self.folder / "shot.png"
        result = self.console(typed, "--put", self.file("startup.es", b""), "--screenshot", shot)

        listing = ["@ LIST"] + [f"{n + 1} {line}" for n, line in enumerate(lines)]
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(result.stdout.splitlines() == [f"@ >{line}" for line in lines] + 3 * listing)
        self.assertEqual(shot.read_bytes()[1:4], b"PNG")

    def test_a_key_at_a_terminal_is_not_escape(self):
        """Of xterm, rxvt and the Linux console; only Escape alone leaves a program."""
        for typed, last_rows in [
            (b"gone\x1b6*\x1b[A\x1b[3~\x1bOP7\n", ["@ 6*7", "42"]),
            (b"eskarnlua\nx = 5\n\x1b[[A\n\x1b[[E\x1bOa\x1bOd\x1b[23$\nprint(x)\n", ["eskarnlua> print(x)", "5"]),
        ]:
            with self.subTest(typed=typed):
                keyboard, terminal = os.openpty()
                self.addCleanup(os.close, keyboard)
                self.addCleanup(os.close, terminal)
                os.write(keyboard, typed + b"\x04")
                result = subprocess.run([ROOT / "tools/console", "--timeout", str(TIMEOUT_SECONDS)],
                                        stdin=terminal, capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stdout.splitlines()[-2:]), (0, last_rows))

    def test_a_block_pasted_at_a_terminal_leaves_every_row_once(self):
        """The terminal shows the log as it is, and the typed lines only while they wait to be sent."""
        block, typed = self.first_block()
        rows = self.paste_at_terminal(typed, lambda screen, _: screen.text()[-1:] == ["@"])
        self.assertIn(block[0], rows)
        self.assertEqual(rows[rows.index(block[0]):], block + ["@"])

    def test_lines_that_the_terminal_draws_narrower_than_typed_take_back_no_row_of_the_log(self):
        """Each is drawn on one row and was counted on two: C1 controls, as text read in the wrong encoding holds
        them, line separators, an emoji newer than the keyboard's Unicode data; and a typed CSI, which would clear
        the screen. Each line is drawn whole, with a mark at its end, before Backspace and Enter take it back. The
        machine takes their ASCII characters only, and logs no empty line."""
        lines = ["print(1)", "\u00e2\u0080\u0099" * 30, "\u2028" * 80, "\U0001FA77" * 40 + "x", "x\u009b2J"]
        def drawn_up_to(mark):
            return lambda screen, _: "".join(screen.text()[-1:]).endswith(mark)

        steps, ready = [], lambda screen, _: screen.text()[-1:] == ["@"]
        for line, mark in zip(lines, "vwxyz"):
            steps.append((ready, ("\x7f\n" if steps else "") + line + mark))
            ready = drawn_up_to(mark)
        rows = self.at_terminal(steps + [(ready, "\x7f\nprint(2)\n\x04")])
        self.assertEqual(rows[-7:], ["@ print(1)", "1", "@ x", "@ x2J", "@ print(2)", "2", "@"])

    def test_a_block_pasted_with_the_log_piped_to_the_terminal_stays_in_order(self):
        """As under tee: the log reaches the terminal through a reader that is slow to take it. Each typed line
        stays, as the terminal's echo would have left it, and is followed by the log's copy."""
        block, typed = self.first_block()
        rows = self.paste_at_terminal(typed, lambda _, keys: not termios.tcgetattr(keys)[3] & termios.ECHO,
                                      relay=SLOW_RELAY)
        shown = [copy for row in block for copy in [row] * (1 + row.startswith("@ "))]
        self.assertIn(block[0], rows)
        self.assertEqual(rows[rows.index(block[0]):], shown + ["@"])

    def test_a_reader_of_the_log_that_takes_nothing_holds_up_neither_prompt_nor_end(self):
        """It is waited for at the first prompt, and after that at none, however many lines are typed at once."""
        typed, pasted = [f"print({n})" for n in range(6)], []

        def at_first_prompt(screen, _):
            if screen.text()[-1:] == ["@"]:
                pasted.append(time.monotonic())
            return pasted

        rows = self.paste_at_terminal(typed, at_first_prompt, relay=STALLED_READER)
        self.assertLess(time.monotonic() - pasted[0], 2 * STALLED_READER_SECONDS)
        self.assertEqual(rows, [f"@ {line}" for line in typed] + ["@"])

    @staticmethod
    def first_block():
        """The README's first block, and its lines as typed: the first one corrected as it was typed."""
        block = code_blocks(guide_section(ROOT / "README.md", "The first five minutes"), "transcript")[0]
        typed = [row.removeprefix("@ ") for row in block if row.startswith("@ ")]
        typed[0] = typed[0][:-1] + "8\x7f" + typed[0][-1]
        return block, typed

    def paste_at_terminal(self, typed, ready, relay=None):
        """Runs the console at a pseudo-terminal, with its standard output there or through the command `relay`,
        and pastes the lines `typed` and Ctrl-D once ready(screen, keys). Gives the rows on the screen at the end."""
        pasted = "".join(line + "\n" for line in typed) + "\x04"
        return self.at_terminal([(ready, pasted)], relay)

    def at_terminal(self, steps, relay=None):
        """As paste_at_terminal, typing the keys of each step of `steps`, a pair (ready, keys), in turn once
        ready(screen, keys)."""
        keyboard, terminal = os.openpty()
        self.addCleanup(os.close, keyboard)
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, COLUMNS, 0, 0))
        log = terminal
        if relay:
            relaying = subprocess.Popen([sys.executable, "-c", relay], stdin=subprocess.PIPE, stdout=terminal)
            self.addCleanup(relaying.wait)
            self.addCleanup(relaying.kill)
            log = relaying.stdin
        process = subprocess.Popen([ROOT / "tools/console", "--timeout", str(TIMEOUT_SECONDS)], stdin=terminal,
                                   stdout=log, stderr=terminal)
        os.close(terminal)
        if relay:
            log.close()

        screen, steps = TerminalRows(), list(steps)
        while select.select([keyboard], [], [], TIMEOUT_SECONDS)[0]:
            try:
                screen.feed(os.read(keyboard, 1 << 16))
            except OSError:  # the console has ended, and closed the terminal
                break
            if steps and steps[0][0](screen, keyboard):
                os.write(keyboard, steps.pop(0)[1].encode())
        self.assertEqual(process.wait(TIMEOUT_SECONDS), 0)
        return screen.text()

    def test_bad_ends(self):
        for code, message in [("0F 0B", "processor fault 06"), ("FA F4", "the processor has halted"),
                              ("66 BA F9 0C B0 06 EE EB FE", "the machine reset itself")]:
            with self.subTest(message):
                result = self.console(f'runcode("code", {CODE_ADDRESS})\n',
                                      "--put", self.file("code", bytes.fromhex(code)))
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertIn("@ runcode", result.stdout)

    def test_memory_too_small_to_boot_is_refused_at_once(self):
        """With one line that names the smallest size that boots, as the help does; and that size boots."""
        help_text = " ".join(self.console("", "--help").stdout.split())
        for arch, smallest in [(name, arch.smallest_memory_mib) for name, arch in qemu.ARCHES.items()]:
            self.assertIn(f"{smallest} for {arch}", help_text)
            for memory in ["0", "-5", "lots", str(smallest - 1)]:
                with self.subTest(arch=arch, memory=memory):
                    result = self.console("print(6*7)\n", "--arch", arch, "--memory", memory)
                    self.assertEqual((result.returncode, result.stdout), (2, ""))
                    self.assertEqual(result.stderr, f"console: Kelmora OS needs at least {smallest} MiB of memory "
                                                    f"on {arch}, not --memory {memory}\n")
            with self.subTest(arch=arch, memory=smallest):
                result = self.console("print(6*7)\n", "--arch", arch, "--memory", str(smallest))
                self.assertEqual((result.returncode, result.stdout.splitlines()[-1:]), (0, ["42"]))

    def test_memory_that_no_computer_can_map_is_refused_in_one_line(self):
        for memory in [(1 << 43) - 1, 1 << 50]:  # bytes that fit a file but no address space, and that fit neither
            with self.subTest(memory=memory):
                result = self.console("print(6*7)\n", "--memory", str(memory))
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", f"console: this computer cannot give the machine {memory} MiB of memory\n"))

    def test_time_out(self):
        result = self.console("", timeout=0.2)
        self.assertEqual((result.returncode, result.stderr), (1, "console: timed out\n"))
        for timeout in ["-1", "0", "nan", "soon"]:  # none that it could keep, refused before the boot
            with self.subTest(timeout=timeout):
                result = self.console("print(6*7)\n", timeout=timeout)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, "", f"console: the time-out is a number of seconds above 0, not --timeout "
                                         f"{timeout}\n"))

    def test_a_reader_of_the_log_that_leaves_ends_the_machine_at_once(self):
        """As head does once it has its lines, here once the machine waits for a key at a terminal, or for a line
        of its input, so that no more of the log is written; then it says so, and no QEMU is left running."""
        for at_terminal in [True, False]:
            with self.subTest(at_terminal=at_terminal):
                second_disk = self.file(f"second-{at_terminal}.img", bytes(1 << 20))
                keyboard, terminal = os.openpty() if at_terminal else os.pipe()[::-1]
                self.addCleanup(os.close, keyboard)
                process = subprocess.Popen([ROOT / "tools/console", "--timeout", str(TIMEOUT_SECONDS),
                                            "--second-disk", second_disk], stdin=terminal,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                os.close(terminal)
                log = process.stdout.fileno()
                while select.select([log], [], [], QUIET_SECONDS)[0]:  # until the machine waits
                    self.assertTrue(os.read(log, 1 << 16))
                process.stdout.close()
                self.assertEqual(process.wait(TIMEOUT_SECONDS), 1)
                said = process.stderr.read().decode().splitlines()  # behind the prompt, at a terminal
                process.stderr.close()
                self.assertEqual(said[-1:], ["console: the log's reader has gone, so the machine is switched off"])
                self.assertIn(said[:-1], [[], ["@ "]] if at_terminal else [[]])
                self.assertEqual([command for command in running_commands() if str(second_disk) in command], [])


if __name__ == "__main__":
    unittest.main()
