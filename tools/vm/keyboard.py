"""The keyboard at a terminal: lines are edited here and typed at the machine whole.

The terminal's own echo is off. It would show each key as it arrives, so a pasted block would stand on the screen
long before the machine reads it, between rows of the machine's output that are still to come. Instead the line
being typed is drawn behind the machine's prompt only while the machine waits for it, and is taken back when it is
sent, since the log brings the machine's own copy. Lines typed ahead are kept unseen until their turn.
"""

import codecs
import contextlib
import os
import re
import unicodedata

from .key_mode import KeyMode

ENTER = b"\r\n"
BACKSPACE = b"\x7f\x08"
ERASE_WORD = b"\x17"  # Ctrl-W
CLEAR_LINE = b"\x15"  # Ctrl-U
END_OF_INPUT = b"\x04"  # Ctrl-D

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


def character_columns(character):
    """As terminals count them: none for a combining mark, two for a wide character."""
    if unicodedata.category(character) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def cursor_row(text, width):
    """The row, counted from 0, on which the cursor stands once `text` is written from the start of a row on a
    terminal `width` columns wide. A character that does not fit whole at the end of a row starts the next."""
    row = column = 0
    # A character that is still unfinished is not on the screen yet.
    for character in codecs.getincrementaldecoder("utf-8")("replace").decode(text):
        columns = character_columns(character)
        if column + columns > width:
            row, column = row + 1, 0
        column += columns
    return row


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
        self._mode = KeyMode(keys, before_ending=self._end_row, on_return=self._draw_again)

    def __enter__(self):
        self._ahead = self._mode.__enter__().typed_before()
        return self

    def __exit__(self, *_):
        self._end_row()
        self._mode.__exit__()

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
        elif key in ERASE_WORD:
            self._erase_word()
        elif key in CLEAR_LINE:
            self._line.clear()
        elif key not in END_OF_INPUT:
            self._line.append(key)
            if found := SPECIAL_KEY_AT_END.search(self._line, max(0, len(self._line) - LONGEST_SPECIAL_KEY)):
                del self._line[found.start():]

    def _erase_word(self):
        """As the terminal's line mode does: the spaces before the end, and the word before them."""
        end = len(self._line.rstrip(b" \t"))
        del self._line[max(self._line.rfind(b" ", 0, end), self._line.rfind(b"\t", 0, end)) + 1:]

    def _leave(self, text):
        """Leaves `text` as a row of its own."""
        self._draw(text)
        self._show(b"\n", b"")

    def _draw(self, text):
        if text == self._shown:
            return
        rows_above = cursor_row(self._shown, self._width())
        self._show(b"\r" + (b"\x1b[%dA" % rows_above if rows_above else b"") + ERASE_BELOW + text, text)

    def _show(self, data, shown):
        """Writes `data`, after which the screen shows `shown` behind the prompt. A stop's handler redraws what is
        shown, so it must not run between the two."""
        with self._mode.signals_held():
            self._write(data)
            self._shown = shown

    def _end_row(self):
        """Leaves what is drawn on a row of its own, for whatever the terminal shows next."""
        if self._shown:
            with contextlib.suppress(OSError):  # a terminal that has hung up shows nothing
                self._write(b"\n")
            self._shown = b""

    def _draw_again(self):
        """After a stop, on the shell's fresh row."""
        if self._shown:
            self._write(b"\r" + ERASE_BELOW + self._shown)

    def _width(self):
        try:
            return os.get_terminal_size(self._screen.fileno()).columns or DEFAULT_COLUMNS
        except OSError:
            return DEFAULT_COLUMNS

    def _write(self, data):
        # Unbuffered, so that a signal's handler can write while a draw was under way.
        while data:
            data = data[os.write(self._screen.fileno(), data):]
