"""The keyboard at a terminal: lines are edited here and typed at the machine whole.

The terminal's own echo is off. It would show each key as it arrives, so a pasted block would stand on the screen
long before the machine reads it, between rows of the machine's output that are still to come. Instead the line
being typed is drawn behind the machine's prompt only while the machine waits for it, and is taken back when it is
sent, since the log brings the machine's own copy. Lines typed ahead are kept unseen until their turn.

Each key costs what it changes: keys are read once, the line's shown form is kept beside it, and the drawing is
changed from where the line changed (see drawing.py), so that a pasted line takes time in proportion to its length.
"""

import contextlib
import os
import re

from .drawing import Drawing, is_continuation
from .key_mode import KeyMode, read_unless_hung_up

ENTER = b"\r\n"
BACKSPACE = b"\x7f\x08"
ERASE_WORD = b"\x17"  # Ctrl-W
CLEAR_LINE = b"\x15"  # Ctrl-U
END_OF_INPUT = b"\x04"  # Ctrl-D
ESCAPE = b"\x1b"

# Keys that are only added to the line, which is then shown as they are.
PLAIN_KEYS = re.compile(rb"[^\x00-\x1f\x7f]+")

# What a terminal sends for an arrow or a function key. The line editor has no use for those keys, and would
# take the first byte for Escape, which leaves a program.
SPECIAL_KEY_AT_END = re.compile(rb"\x1b(\[[0-9;]*[A-Za-z~]|O[A-DFHP-S])$")
LONGEST_SPECIAL_KEY = 16

DEFAULT_COLUMNS = 80
READ_BYTES = 4096


def shown_as(line):
    """Control characters as the terminal's echo showed them: Escape as ^[."""
    return b"".join(b"^" + bytes([byte ^ 0x40]) if byte < 0x20 or byte == 0x7F else bytes([byte]) for byte in line)


class Keyboard:
    """Reads lines from the terminal `keys`, drawing them on the terminal stream `screen`. While `in_place`,
    a finished line is taken back off the screen, for the log on the same screen to replace it; otherwise it stays,
    as the terminal's echo would have left it. Where the file descriptor `watched` is given, the input ends when
    it reports a hang-up, as a pipe does once its reader has gone."""

    def __init__(self, keys, screen, in_place, watched=None):
        self._keys, self._screen, self._in_place, self._watched = keys, screen, in_place, watched
        self._ahead, self._next = b"", 0  # read, and not yet part of a line from self._next on
        self._line = bytearray()  # the line being typed
        self._line_shown = bytearray()  # as it is shown
        self._drawn = None  # the prompt behind which the line was last drawn, if it still stands there
        self._unchanged = 0  # bytes of the line's shown form that are on the screen still
        self._ended = False  # by Ctrl-D at the start of a line, or the end of the input
        self._mode = KeyMode(keys, before_ending=self._end_row, on_return=self._draw_again)
        self._drawing = Drawing(self._write, self._width, self._mode.signals_held)

    def __enter__(self):
        self._ahead = self._mode.__enter__().typed_before()
        return self

    def __exit__(self, *_):
        self._end_row()
        self._mode.__exit__()

    def read_line(self, prompt):
        """The next line, without its end, or None once the input is at an end."""
        while not (finished := self._edit_ahead()) and not self._ended:
            self._draw_line(prompt)
            keys = read_unless_hung_up(self._keys, READ_BYTES, self._watched) or b""
            self._ahead, self._next = keys, 0
            self._ended = not keys
        line = bytes(self._line) if finished else None
        if finished and self._in_place:
            self._drawing.change(0, b"")
        else:
            self._draw_line(prompt)
            self._end_row()
        self._drawn, self._line, self._line_shown = None, bytearray(), bytearray()
        return line

    def _edit_ahead(self):
        """Edits the line with the keys read so far. Tells whether Enter has finished it, or the end of the input
        has cut it short: such a line counts, as it does when the input is a file."""
        while self._next < len(self._ahead):
            if ESCAPE not in self._line[-LONGEST_SPECIAL_KEY:] and (run := PLAIN_KEYS.match(self._ahead, self._next)):
                self._add(run[0], run[0])
                self._next = run.end()
                continue
            key = self._ahead[self._next]
            self._next += 1
            if key in ENTER:
                return True
            if key in END_OF_INPUT and not self._line:
                self._next, self._ended = len(self._ahead), True
                return False
            self._edit(key)
        return self._ended and bool(self._line)

    def _edit(self, key):
        if key in BACKSPACE:
            start = len(self._line) - 1
            while start > 0 and is_continuation(self._line[start]):
                start -= 1
            self._cut(max(0, start))
        elif key in ERASE_WORD:
            self._erase_word()
        elif key in CLEAR_LINE:
            self._cut(0)
        elif key not in END_OF_INPUT:
            self._add(bytes([key]), shown_as([key]))
            if found := SPECIAL_KEY_AT_END.search(self._line, max(0, len(self._line) - LONGEST_SPECIAL_KEY)):
                self._cut(found.start())

    def _erase_word(self):
        """As the terminal's line mode does: the spaces before the end, and the word before them."""
        end = len(self._line.rstrip(b" \t"))
        self._cut(max(self._line.rfind(b" ", 0, end), self._line.rfind(b"\t", 0, end)) + 1)

    def _add(self, keys, shown):
        self._line += keys
        self._line_shown += shown

    def _cut(self, length):
        """Keeps the line's first `length` bytes."""
        del self._line_shown[len(self._line_shown) - len(shown_as(self._line[length:])):]
        del self._line[length:]
        self._unchanged = min(self._unchanged, len(self._line_shown))

    def _draw_line(self, prompt):
        """Shows the line behind `prompt`, changing only what has changed since it was last drawn there."""
        if self._drawn == prompt:
            self._drawing.change(len(prompt) + self._unchanged, self._line_shown[self._unchanged:])
        else:
            self._drawing.change(0, prompt + self._line_shown)
        self._drawn, self._unchanged = prompt, len(self._line_shown)

    def _end_row(self):
        """Leaves what is drawn on a row of its own, for whatever the terminal shows next."""
        with contextlib.suppress(OSError):  # a terminal that has hung up shows nothing
            self._drawing.end_row()
        self._drawn = None

    def _draw_again(self):
        """After a stop, on the shell's fresh row."""
        self._drawing.draw_again()

    def _width(self):
        try:
            return os.get_terminal_size(self._screen.fileno()).columns or DEFAULT_COLUMNS
        except OSError:
            return DEFAULT_COLUMNS

    def _write(self, data):
        # Unbuffered, so that a signal's handler can write while a draw was under way.
        data = memoryview(data)
        while data:
            data = data[os.write(self._screen.fileno(), data):]
