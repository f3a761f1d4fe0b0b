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

from .drawing import Drawing, character_at, is_continuation
from .key_mode import KeyMode, read_unless_hung_up

ENTER = b"\r\n"
BACKSPACE = b"\x7f\x08"
ERASE_WORD = b"\x17"  # Ctrl-W
CLEAR_LINE = b"\x15"  # Ctrl-U
END_OF_INPUT = b"\x04"  # Ctrl-D
ESCAPE = b"\x1b"

# Keys that are only added to the line.
PLAIN_KEYS = re.compile(rb"[^\x00-\x1f\x7f]+")
SHOWN_AS_TYPED = re.compile(rb"[\x20-\x7e]+")

# What a terminal sends for a key that is no character: an arrow, a function key, a key held with Ctrl or Alt. The
# line editor has no use for those keys, and would take the first byte for Escape, which leaves a program. They come
# in three shapes: a control sequence (ESC [), a single shift (ESC O), and the Linux console's ESC [ [ for its first
# function keys; then parameters (digits, ';' and the like), and one character that ends the key. That character is
# a letter or '~' from most terminals, and '$', '^' or '@' from some, so any character that is no parameter ends
# one. Some terminals send such a key held with Alt as one more Escape in front of it, in the same write; an Escape
# that came on its own before is the user's (see _take). A longer run is no key, and stays as typed.
KEY_INTRODUCER = rb"\x1b\x1b?(?:\[\[?+|O)"
KEY_PARAMETERS = rb"[\x30-\x3f]*+"
KEY_AT_END = re.compile(KEY_INTRODUCER + KEY_PARAMETERS + rb"[\x20-\x2f\x40-\x7e]$")
UNFINISHED_KEY_AT_END = re.compile(rb"(?:" + KEY_INTRODUCER + KEY_PARAMETERS + rb"|\x1b\x1b?)$")
LONGEST_KEY = 16

DEFAULT_COLUMNS = 80
READ_BYTES = 4096


def shown_as(keys):
    """The keys as they are shown: as typed, but for what a terminal would act on, which is shown as text. A C0
    control is shown as the terminal's echo showed it (Escape as ^[), a C1 control as <U+009B>, and a byte that
    begins no character of UTF-8 as <9B>, since a terminal that does not read UTF-8 takes such bytes for C1
    controls. Gives that of the whole characters that `keys` begin with, and how many bytes they take: a
    character that `keys` end before it does waits for the rest."""
    shown, at = bytearray(), 0
    while at < len(keys):
        if run := SHOWN_AS_TYPED.match(keys, at):
            shown += run[0]
            at = run.end()
            continue
        character, length = character_at(keys, at)
        if character is None:
            break
        shown += shown_character(keys[at:at + length], ord(character))
        at += length
    return bytes(shown), at


def shown_character(keys, code):
    """How one character is shown: its bytes `keys`, and its code point `code`."""
    if len(keys) == 1 and keys[0] >= 0x80:
        return b"<%02X>" % keys[0]
    if code < 0x20 or code == 0x7F:
        return b"^" + bytes([code ^ 0x40])
    if 0x80 <= code < 0xA0:
        return b"<U+%04X>" % code
    return keys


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
        self._shown_to = 0  # bytes of the line that its shown form shows: all but an unfinished character
        self._key_from = 0  # where a key's sequence may begin at the earliest: after an Escape typed on its own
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
            self._take(read_unless_hung_up(self._keys, READ_BYTES, self._watched) or b"")
        line = bytes(self._line) if finished else None
        if finished and self._in_place:
            self._drawing.change(0, b"")
        else:
            self._draw_line(prompt)
            self._end_row()
        self._drawn, self._line, self._line_shown, self._shown_to = None, bytearray(), bytearray(), 0
        self._key_from = 0
        return line

    def _take(self, keys):
        """Takes the keys of one read. A terminal writes a key's sequence at once, so where the line ends in an
        Escape and these keys begin with another, the first was typed on its own, and is no Alt held with the key
        that follows."""
        if self._line.endswith(ESCAPE) and keys.startswith(ESCAPE):
            self._key_from = len(self._line)
        self._ahead, self._next = keys, 0
        self._ended = not keys

    def _edit_ahead(self):
        """Edits the line with the keys read so far. Tells whether Enter has finished it, or the end of the input
        has cut it short: such a line counts, as it does when the input is a file."""
        while self._next < len(self._ahead):
            if not self._in_key() and (run := PLAIN_KEYS.match(self._ahead, self._next)):
                self._add(run[0])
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
            self._cut(self._last_character_start())
        elif key in ERASE_WORD:
            self._erase_word()
        elif key in CLEAR_LINE:
            self._cut(0)
        elif key not in END_OF_INPUT:
            self._add(bytes([key]))
            if found := KEY_AT_END.search(self._line, max(self._key_from, len(self._line) - LONGEST_KEY)):
                self._cut(found.start())

    def _in_key(self):
        """Whether the line ends in what may be the start of a key's sequence, which then goes on a byte at a time."""
        return UNFINISHED_KEY_AT_END.search(self._line, max(0, len(self._line) - LONGEST_KEY)) is not None

    def _last_character_start(self):
        """Where the last character begins: a character still unfinished, or one whole, or a byte that begins
        none."""
        end = len(self._line)
        if self._shown_to < end or not end:
            return self._shown_to
        start = end - 1
        while start > max(0, end - 4) and is_continuation(self._line[start]):
            start -= 1
        return start if character_at(self._line, start)[1] == end - start else end - 1

    def _erase_word(self):
        """As the terminal's line mode does: the spaces before the end, and the word before them."""
        end = len(self._line.rstrip(b" \t"))
        self._cut(max(self._line.rfind(b" ", 0, end), self._line.rfind(b"\t", 0, end)) + 1)

    def _add(self, keys):
        self._line += keys
        shown, taken = shown_as(self._line[self._shown_to:])
        self._line_shown += shown
        self._shown_to += taken

    def _cut(self, length):
        """Keeps the line's first `length` bytes, which end with a whole character."""
        if length < self._shown_to:
            del self._line_shown[len(self._line_shown) - len(shown_as(self._line[length:self._shown_to])[0]):]
            self._shown_to = length
        del self._line[length:]
        if length < self._key_from:  # the Escape typed on its own is gone too
            self._key_from = 0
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
