"""The keyboard at a terminal: lines are edited here and typed at the machine whole.

The terminal's own echo is off. It would show each key as it arrives, so a pasted block would stand on the screen
long before the machine reads it, between rows of the machine's output that are still to come. Instead the line
being typed is drawn behind the machine's prompt only while the machine waits for it, and is taken back when it is
sent, since the log brings the machine's own copy. Lines typed ahead are kept unseen until their turn.
"""

import os
import re
import termios

ENTER = b"\r\n"
BACKSPACE = b"\x7f\x08"
CLEAR_LINE = b"\x15"  # Ctrl-U
# Ctrl-D, and what the terminal keeps of a Ctrl-D that was typed before the keyboard was taken.
END_OF_INPUT = b"\x04\x00"

# What a terminal sends for an arrow or a function key. The line editor has no use for those keys, and would
# take the first byte for Escape, which leaves a program.
SPECIAL_KEY_AT_END = re.compile(rb"\x1b(\[[0-9;]*[A-Za-z~]|O[A-DFHP-S])$")
LONGEST_SPECIAL_KEY = 16

ERASE_BELOW = b"\x1b[J"
DEFAULT_COLUMNS = 80


def is_continuation(byte):
    return 0x80 <= byte < 0xC0  # of a character in UTF-8, as the terminal shows it


def shown_as(line):
    """Control characters as the terminal's echo showed them: Escape as ^[."""
    return b"".join(b"^" + bytes([byte ^ 0x40]) if byte < 0x20 or byte == 0x7F else bytes([byte]) for byte in line)


def columns(text):
    return sum(not is_continuation(byte) for byte in text)


class Keyboard:
    """Reads lines from the terminal `keys`, drawing them on the terminal stream `screen`. While `in_place`,
    a finished line is taken back off the screen, for the log on the same screen to replace it; otherwise it stays,
    as the terminal's echo would have left it."""

    def __init__(self, keys, screen, in_place):
        self._keys, self._screen, self._in_place = keys, screen, in_place
        self._ahead = b""  # read, and not yet part of a line
        self._line = bytearray()  # the line being typed
        self._shown = b""  # drawn behind the prompt; the cursor stands at its end
        self._ended = False  # by Ctrl-D at the start of a line, or the end of the input

    def __enter__(self):
        self._saved = termios.tcgetattr(self._keys)
        raw = termios.tcgetattr(self._keys)
        raw[3] &= ~(termios.ICANON | termios.ECHO)  # Ctrl-C still interrupts
        raw[6][termios.VMIN], raw[6][termios.VTIME] = 1, 0
        termios.tcsetattr(self._keys, termios.TCSANOW, raw)  # keeps what was typed ahead already
        return self

    def __exit__(self, *_):
        termios.tcsetattr(self._keys, termios.TCSANOW, self._saved)

    def read_line(self, prompt):
        """The next line, without its end, or None once the input is at an end."""
        while (line := self._take_line()) is None and not self._ended:
            self._draw(prompt + shown_as(self._line))
            keys = os.read(self._keys, 4096)
            self._ahead += keys
            self._ended = not keys
        if line is None:
            self._leave(prompt)
        elif self._in_place:
            self._draw(b"")
        else:
            self._leave(prompt + shown_as(line))
        return line

    def _take_line(self):
        """Edits the line with the keys read so far. Gives it once Enter finishes it, or the input ends."""
        for at, key in enumerate(self._ahead):
            if key in ENTER:
                self._ahead = self._ahead[at + 1:]
                return self._taken()
            if key in END_OF_INPUT and not self._line:
                self._ahead, self._ended = b"", True
                return None
            self._edit(key)
        self._ahead = b""
        # A line that the end of the input cuts short counts, as it does when the input is a file.
        return self._taken() if self._ended and self._line else None

    def _taken(self):
        line, self._line = bytes(self._line), bytearray()
        return line

    def _edit(self, key):
        if key in BACKSPACE:
            while self._line and is_continuation(self._line.pop()):
                pass
        elif key in CLEAR_LINE:
            self._line.clear()
        elif key not in END_OF_INPUT:
            self._line.append(key)
            if found := SPECIAL_KEY_AT_END.search(self._line, max(0, len(self._line) - LONGEST_SPECIAL_KEY)):
                del self._line[found.start():]

    def _leave(self, text):
        """Leaves `text` as a row of its own."""
        self._draw(text)
        self._write(b"\n")
        self._shown = b""

    def _draw(self, text):
        if text == self._shown:
            return
        rows_above = (columns(self._shown) - 1) // self._width() if self._shown else 0
        self._write(b"\r" + (b"\x1b[%dA" % rows_above if rows_above else b"") + ERASE_BELOW + text)
        self._shown = text

    def _width(self):
        try:
            return os.get_terminal_size(self._screen.fileno()).columns or DEFAULT_COLUMNS
        except OSError:
            return DEFAULT_COLUMNS

    def _write(self, data):
        self._screen.buffer.write(data)
        self._screen.buffer.flush()
