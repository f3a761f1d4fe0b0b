"""The keyboard at a terminal: what it draws, how it edits, and that the terminal is given back however the
program ends or stops. The keyboard runs in a child process on a pseudo-terminal, as under make run."""

import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from pathlib import Path

from tests.tools import terminal_rows
from tests.tools.terminal_rows import COLUMNS, TerminalRows
from tools.vm import ROOT
from tools.vm.drawing import Rows, character_columns

WAIT_SECONDS = 10
PROMPT = "@"
ABOVE = "what the machine printed before"

# Reads one line at the prompt, and prints it (or that the input ended) on standard output.
READ_ONE_LINE = f"""
import sys
from tools.vm.keyboard import Keyboard
try:
    with Keyboard(sys.stdin.fileno(), sys.stderr, in_place=True) as keyboard:
        line = keyboard.read_line(b"{PROMPT} ")
    sys.stdout.buffer.write(b"(ended)" if line is None else line)
except KeyboardInterrupt:
    sys.exit(130)
"""

# Keeps a tmux pane open after READ_ONE_LINE, to show the line where the keyboard took its own drawing back.
STAY_OPEN = f"sys.stdout.flush(); __import__('time').sleep({WAIT_SECONDS * 6})"

# C1 controls, as UTF-8 text read as Latin-1 holds them: a right quote.
RIGHT_QUOTE_MISREAD, RIGHT_QUOTE_MISREAD_SHOWN = "\u00e2\u0080\u0099", "\u00e2<U+0080><U+0099>"


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Terminal:
    """A pseudo-terminal, with READ_ONE_LINE at its far end. `drawn` counts the bytes written to it."""

    def __init__(self, test, columns=COLUMNS, reflow=False):
        self.test, self.reflow = test, reflow
        self.keys, self.far_end = os.openpty()
        test.addCleanup(os.close, self.keys)
        test.addCleanup(os.close, self.far_end)
        self.settings = termios.tcgetattr(self.far_end)
        self.screen = TerminalRows(columns)
        self.resize(columns)
        os.write(self.far_end, f"{ABOVE}\n".encode())
        self.drawn = 0

    def resize(self, columns):
        """Between two draws: what has been drawn so far must be on the screen."""
        fcntl.ioctl(self.far_end, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        self.screen.resize(columns, self.reflow)

    def start(self):
        """Starts the keyboard, in a process group of its own as a shell starts a job, and waits for its prompt."""
        self.process = subprocess.Popen([sys.executable, "-c", READ_ONE_LINE], stdin=self.far_end,
                                        stderr=self.far_end, stdout=subprocess.PIPE, process_group=0,
                                        env={**os.environ, "PYTHONPATH": str(ROOT)}, preexec_fn=no_core_file)
        self.test.addCleanup(self.process.stdout.close)
        self.test.addCleanup(self.process.kill)
        self.wait_for_rows("")

    def type(self, keys):
        os.write(self.keys, keys.encode() if isinstance(keys, str) else keys)

    def wait_for_rows(self, typed, leftover=False):
        """Waits until the screen shows the prompt and `typed` behind it, wrapped as it must be. With `leftover`,
        rows of an earlier copy of the line may stand above it."""
        shown = f"{PROMPT} {typed}".rstrip()
        while not self.shows(shown, leftover):
            if not select.select([self.keys], [], [], WAIT_SECONDS)[0]:
                self.test.fail(f"the screen ends {self.screen.text()[-3:]}, not as {shown[-100:]!r}")
            self.feed()
        self.test.assertEqual(self.screen.text()[0], ABOVE)

    def shows(self, shown, leftover):
        rows = "".join(self.screen.text()[1:])
        before = rows.removesuffix(shown)
        return rows == shown or leftover and before != rows and shown.startswith(before)

    def feed(self):
        data = os.read(self.keys, 1 << 16)
        self.drawn += len(data)
        self.screen.feed(data)

    def drain(self):
        while select.select([self.keys], [], [], 0.1)[0]:
            try:
                self.feed()
            except OSError:
                return

    def line(self):
        """What the keyboard read, once it has ended."""
        self.test.assertEqual(self.process.wait(WAIT_SECONDS), 0)
        return self.process.stdout.read()


class Tmux:
    """A real terminal: a tmux window of 80 columns that shows ABOVE, then READ_ONE_LINE. Each has a server of its
    own, so that keys and captures go to it and never to the window of an earlier case, still open."""

    def __init__(self, test):
        server = Path(test.enterContext(tempfile.TemporaryDirectory()), "server")
        self.test, self.tmux = test, ["tmux", "-S", str(server), "-f", "/dev/null"]
        environment = {**os.environ, "LC_ALL": "C.UTF-8"}
        script = f"print({ABOVE!r}); print({ABOVE!r})\n{READ_ONE_LINE}\n{STAY_OPEN}"
        subprocess.run([*self.tmux, "new-session", "-d", "-x", str(COLUMNS), "-y", "24", "-e", f"PYTHONPATH={ROOT}",
                        sys.executable, "-c", script], env=environment, check=True)
        test.addCleanup(subprocess.run, [*self.tmux, "kill-server"], capture_output=True)
        self.wait_for_line("")

    def type(self, keys):
        subprocess.run([*self.tmux, "send-keys", "-l", keys], check=True)

    def press(self, key, times=1):
        subprocess.run([*self.tmux, "send-keys", "-N", str(times), key], check=True)

    def rows(self):
        shown = subprocess.run([*self.tmux, "capture-pane", "-p"], capture_output=True, check=True)
        return [row.rstrip() for row in shown.stdout.decode().rstrip("\n").splitlines()]

    def wait_for_line(self, typed):
        """Until the two rows above stand and the line `typed` is drawn behind the prompt, on as many rows as it
        takes."""
        self.wait_for_text(f"{PROMPT} {typed}".rstrip())

    def wait_for_text(self, text):
        """Until the two rows above stand and `text` below them, on as many rows as it takes."""
        wanted, deadline = [ABOVE, ABOVE, text], time.monotonic() + WAIT_SECONDS
        while (rows := self.rows())[:2] + ["".join(rows[2:])] != wanted:
            if time.monotonic() > deadline:
                self.test.fail(f"the screen shows {rows}")
            time.sleep(0.05)


class Keyboard(unittest.TestCase):
    def test_a_line_that_wraps_is_taken_back_whole(self):
        wide, accent = "\u6f22", "e\u0301"  # two columns; one column of two characters
        terminal = Terminal(self)
        terminal.start()
        for typed in ["x" * 100, wide * 40, "a" + wide * 78 + "b", accent * 100]:
            with self.subTest(typed=typed[:4]):
                terminal.type(typed)
                terminal.wait_for_rows(typed)
                terminal.type("\x15")  # Ctrl-U
                terminal.wait_for_rows("")
        terminal.type(wide + "\x7f" + accent + "\r")
        self.assertEqual(terminal.line().decode(), accent)
        terminal.drain()
        self.assertEqual(terminal.screen.text(), [ABOVE])

    def test_characters_that_a_terminal_draws_into_others_take_back_no_row_above(self):
        """A real terminal joins them, or not; the keyboard must not take them for wider than it draws them."""
        syllable, couple = "\u1112\u1161\u11ab", "\U0001F468\u200d\U0001F469"  # decomposed, and joined
        for typed, backspaces in [(syllable * 30, 1), (couple * 20, 2), (syllable * 70, 60), (couple * 50, 45),
                                  ("\u1100\ud7b0\ud7cb" * 40, 1), ("e\u0301\u2764\ufe0f" * 30, 1)]:
            with self.subTest(typed=typed[:3], backspaces=backspaces):
                terminal = Tmux(self)
                terminal.type(typed)
                terminal.wait_for_line(typed)
                terminal.press("BSpace", backspaces)
                terminal.wait_for_line(typed[:-backspaces])

    def test_characters_that_a_terminal_draws_in_fewer_columns_take_back_no_row_above(self):
        """Controls, separators and characters newer than the keyboard's Unicode data (here a Unicode 15 emoji and
        Kawi), each on two rows as counted before, drawn and then taken back: by Backspace, Ctrl-U, or Enter, after
        which the line stands as the terminal draws it."""
        emoji, kawi, quote, quote_shown = "\U0001FA77", "\U00011F00", RIGHT_QUOTE_MISREAD, RIGHT_QUOTE_MISREAD_SHOWN
        for typed, drawn, keys, after in [
            (quote * 30, quote_shown * 30, "BSpace", f"{PROMPT} {quote_shown * 29}\u00e2<U+0080>"),
            (quote * 30, quote_shown * 30, "Enter", "\u00e2" * 30),
            ("\u2028\u2029" * 40, "", "C-u", PROMPT),
            (emoji * 40 + "x", "x", "BSpace", PROMPT),
            (emoji * 40 + "x", "x", "Enter", "x"),
            (kawi * 40 + "\u0085\u009f" * 20, "<U+0085><U+009F>" * 20, "C-u", PROMPT),
            ("x" * 60 + emoji * 20 + "\u0301x", "x" * 60 + "\u0301x", "BSpace", f"{PROMPT} {'x' * 60}\u0301"),
        ]:
            with self.subTest(typed=typed[:3], keys=keys):
                terminal = Tmux(self)
                terminal.type(typed)
                terminal.wait_for_line(drawn)
                terminal.press(keys)
                terminal.wait_for_text(after)

    def test_no_character_is_counted_wider_than_terminals_draw_it(self):
        """Against the terminal's rule over every code point. A character that a terminal cannot print it draws
        in no column."""
        wider = [code for code in range(0x110000) if not 0xD800 <= code < 0xE000
                 and character_columns(chr(code)) > terminal_rows.width(chr(code))]
        self.assertEqual([f"U+{code:04X}" for code in wider[:10]], [])

    def test_controls_typed_are_shown_as_text(self):
        """Escape as the terminal's echo shows it, a C1 control or a byte that begins no character as text; none is
        sent to the terminal, which would act on it. The line holds them as typed."""
        for typed, shown in [("x\u009b2J", "x<U+009B>2J"), (b"x\x9b2J", "x<9B>2J"),
                             (RIGHT_QUOTE_MISREAD, RIGHT_QUOTE_MISREAD_SHOWN), ("gone\x1b\t", "gone^[^I"),
                             (b"\xc2x\xe6\xbc\xa2\xe6\xbc", "<C2>x\u6f22")]:  # the last one still unfinished
            with self.subTest(typed=typed):
                terminal = Terminal(self)
                terminal.start()
                terminal.type(typed)
                terminal.wait_for_rows(shown)
                terminal.type("\r")
                self.assertEqual(terminal.line(), typed if isinstance(typed, bytes) else typed.encode())

    def test_where_terminals_differ_the_fewer_columns_are_counted(self):
        """Each text takes ten columns as counted, whatever follows it in the same row."""
        for text in ["\u1112\u1161\u11ab" * 5, "\u1100\ud7b0\ud7cb" * 5,  # Hangul vowels and finals join
                     "\U0001F468\u200d\U0001F469" * 5, "x\u200dyz" * 5,  # whatever follows a joiner
                     "\U0001F44D\U0001F3FD" * 5, "\u2764\ufe0f\u0301" * 10]:  # skin tones, selectors, marks
            with self.subTest(text=text[:3]):
                self.assertEqual(Rows(10, text.encode()).cursor_row, 0)
                self.assertEqual(Rows(10, (text + "x").encode()).cursor_row, 1)

    def test_a_long_pasted_line_is_drawn_once(self):
        """Each piece read is added to what is drawn; a resize midway draws the line once more."""
        pieces, piece = 40, "0123456789" * 100
        for resized, most_drawn in [(False, 1.1), (True, 2.1)]:
            with self.subTest(resized=resized):
                terminal = Terminal(self)
                terminal.start()
                for number in range(pieces):
                    if resized and number == pieces // 2:
                        terminal.resize(COLUMNS // 2 - 1)
                    terminal.type(piece)
                    terminal.wait_for_rows(piece * (number + 1))
                terminal.type("\r")
                self.assertEqual(terminal.line(), piece.encode() * pieces)
                terminal.drain()
                self.assertEqual(terminal.screen.text(), [ABOVE])
                self.assertLess(terminal.drawn, most_drawn * pieces * len(piece))

    def test_a_resize_erases_no_row_above_the_line(self):
        """Whether the terminal keeps its rows as drawn or breaks them again, at worst a copy of the line's first
        rows stays. The line is finished after the resize, and either drawn again first or taken back at once."""
        wide, one_row_then_two = "\u6f22", "print('" + "x" * 60
        for reflow, before, after, typed, then in [
            (False, 80, 40, one_row_then_two, "')"),
            (False, 80, 40, one_row_then_two, "')\r"),
            (False, 40, 80, one_row_then_two, "')"),
            (False, 80, 33, "x" * 170, "')"),  # three rows, then six
            (False, 40, 80, "x" * 170, "')\r"),
            (False, 80, 33, wide * 60, "')"),
            (True, 80, 40, one_row_then_two, "')"),
            (True, 40, 80, "x" * 170, "')\r"),
            (True, 80, 33, wide * 60, "')"),
        ]:
            with self.subTest(reflow=reflow, before=before, after=after, typed=typed[:8], then=then):
                terminal = Terminal(self, before, reflow)
                terminal.start()
                terminal.type(typed)
                terminal.wait_for_rows(typed)
                terminal.resize(after)
                terminal.type(then)
                if not then.endswith("\r"):
                    terminal.wait_for_rows(typed + then, leftover=True)
                    terminal.type("\r")
                self.assertEqual(terminal.line().decode(), typed + "')")
                terminal.drain()
                rows = terminal.screen.text()
                self.assertEqual(rows[:1], [ABOVE])
                self.assertTrue(f"{PROMPT} {typed}".startswith("".join(rows[1:])), rows)

    def test_editing_keys(self):
        for before, after, line in [
            ("", "print(1) foo  bar\x17\x17baz\r", b"print(1) baz"),  # Ctrl-W, a word and its spaces at a time
            ("", "\x006*7\r", b"\x006*7"),  # Ctrl-Space is no end of the input
            ("\x04", "", b"(ended)"),  # Ctrl-D, typed while the terminal's own line mode was on
            # Backspace takes a whole character: a C1 control, a byte that begins none, one still unfinished.
            ("", b"a\xc2\x9b\x7f\x9b\x7f\xe6\xbc\x7fb\r", b"ab"),
            # Keys that are no characters, each dropped whole: the Linux console's F1 and F5, rxvt's Ctrl-Up,
            # Ctrl-Left, Shift-F11, Ctrl-Insert and Alt-Up, xterm's Ctrl-Up, F1, Ctrl-F1 and Ctrl-Enter (in two forms).
            ("", "x = 5\x1b[[A\x1b[[E\x1bOa\x1bOd\x1b[23$\x1b[2^\x1b\x1b[A\x1b[1;5A\x1bOP\x1bO5P\x1b[27;5;13~"
                 "\x1b[13;5u\r", b"x = 5"),
            ("", "gone\x1b6*7\x1b\x1b\x1b[1;5A\x1b\r", b"gone\x1b6*7\x1b\x1b"),  # Escape alone stays, before a key too
        ]:
            with self.subTest(after=after):
                terminal = Terminal(self)
                terminal.type(before)
                terminal.start()
                terminal.type(after)
                self.assertEqual(terminal.line(), line)

    def test_a_key_that_comes_in_pieces_is_dropped_whole(self):
        terminal = Terminal(self)
        terminal.start()
        for first, shown, rest in [("\x1b[", "^[[", "[A"), ("\x1b", "^[", "Od"), ("\x1b[1;", "^[[1;", "5A")]:
            with self.subTest(first=first, rest=rest):
                terminal.type("x" + first)
                terminal.wait_for_rows("x" + shown)
                terminal.type(rest + "\x7f")
                terminal.wait_for_rows("")
        terminal.type("\r")
        self.assertEqual(terminal.line(), b"")

    def test_an_escape_typed_before_a_key_stays(self):
        """An Escape that came on its own is the user's, though a key's sequence comes next: a terminal sends a key
        held with Alt, one more Escape in front, all at once."""
        for alone, shown, key in [("\x1b", "^[", "\x1b[A"), ("x\x1b\x1b", "x^[^[", "\x1bOP"),
                                  ("\x1b", "^[", "\x1b[1;5A")]:
            with self.subTest(alone=alone, key=key):
                terminal = Terminal(self)
                terminal.start()
                terminal.type(alone)
                terminal.wait_for_rows(shown)
                terminal.type(key + "y\r")
                self.assertEqual(terminal.line(), (alone + "y").encode())

    def test_the_terminal_is_given_back_however_the_program_ends(self):
        for number, status in [(signal.SIGINT, 130), (signal.SIGTERM, -signal.SIGTERM),
                               (signal.SIGHUP, -signal.SIGHUP), (signal.SIGQUIT, -signal.SIGQUIT)]:
            with self.subTest(signal=number.name):
                terminal = Terminal(self)
                terminal.start()
                terminal.type("half")
                terminal.wait_for_rows("half")
                terminal.process.send_signal(number)
                self.assertEqual(terminal.process.wait(WAIT_SECONDS), status)
                self.assertEqual(termios.tcgetattr(terminal.far_end), terminal.settings)
                terminal.drain()
                self.assertEqual((terminal.screen.text(), terminal.screen.column), ([ABOVE, f"{PROMPT} half"], 0))

    def test_ctrl_z_gives_the_terminal_back_until_the_program_goes_on(self):
        terminal = Terminal(self)
        terminal.start()
        terminal.type("ha")
        terminal.wait_for_rows("ha")
        terminal.process.send_signal(signal.SIGTSTP)
        self.assertTrue(os.WIFSTOPPED(os.waitpid(terminal.process.pid, os.WUNTRACED)[1]))
        self.assertEqual(termios.tcgetattr(terminal.far_end), terminal.settings)

        terminal.drain()
        terminal.screen = TerminalRows()
        os.write(terminal.far_end, f"{ABOVE}\n".encode())  # the shell's rows, and the line is drawn after them
        terminal.process.send_signal(signal.SIGCONT)
        terminal.wait_for_rows("ha")
        terminal.type("lf\r")
        self.assertEqual(terminal.line(), b"half")


if __name__ == "__main__":
    unittest.main()
