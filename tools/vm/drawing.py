"""What the keyboard has drawn on the terminal behind the machine's output, and where the terminal broke it into rows.

A change is drawn from the start of the row on which it begins, so that what a key costs is what it changes, however
long the line is: a pasted line is drawn once, piece by piece.

A terminal that is resized may keep its rows as they were drawn, or break their text again at the new width, and
the keyboard cannot tell which. So after a resize it goes back up only as many rows as the fewer of the two would
give. That never erases a row above the drawing; at worst the first rows of the drawing stay behind as a copy.
"""

import bisect
import re
import unicodedata

ERASE_BELOW = b"\x1b[J"
ASCII_RUN = re.compile(rb"[\x20-\x7e]+")  # a column each


def is_continuation(byte):
    return 0x80 <= byte < 0xC0  # of a character in UTF-8, as the terminal shows it


# What a terminal draws in no column of its own: marks and format characters, which it draws onto the character
# before or not at all, controls, the line and paragraph separators, and code points that our Unicode data does not
# know. A terminal that does not know them either draws nothing for them; one whose data is newer draws them in the
# columns it knows, which at worst leaves a copy (see below).
NO_COLUMN = {"Mn", "Me", "Cf", "Cc", "Cn", "Zl", "Zp"}  # general categories

# Characters that terminals may draw into the character before them, and so count as none: Hangul vowels and
# finals, which join a leading consonant into one syllable, and the skin tones that follow an emoji. Whatever
# follows a zero-width joiner may be drawn into what comes before it too. Where terminals differ, counting fewer
# columns at worst leaves a copy of the line's rows behind, where counting more would go up into the rows above.
JOINING_RANGES = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF), (0x1F3FB, 0x1F3FF)]
ZERO_WIDTH_JOINER = "\u200d"


def character_columns(character, after_joiner=False):
    """As terminals count them, or fewer where they differ (see above): none for a character drawn in no column,
    a joining character or one `after_joiner`, two for a wide character."""
    if after_joiner or unicodedata.category(character) in NO_COLUMN:
        return 0
    if any(first <= ord(character) <= last for first, last in JOINING_RANGES):
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


def character_at(text, at):
    """The character whose UTF-8 begins at `at`, and its length; None if the text ends before it does. A byte that
    begins no character is one of its own, as the terminal shows it."""
    lead = text[at]
    length = 1 if lead < 0xC2 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4 if lead < 0xF5 else 1
    piece = bytes(text[at:at + length])
    if not all(map(is_continuation, piece[1:])):
        return "\ufffd", 1
    if len(piece) < length:
        return None, 0
    try:
        return piece.decode(), length
    except UnicodeDecodeError:
        return "\ufffd", 1


class Rows:
    """Where a terminal `width` columns wide breaks a text into rows, written from the start of a row. It follows
    the text as it grows or is cut. A character that does not fit whole at the end of a row starts the next."""

    def __init__(self, width, text=b""):
        self.width = width
        self.starts = [0]  # where each row begins in the text
        self._column = 0  # on the last row, after its last character
        self._laid_out = 0  # bytes of the text; any after them are a character that is still unfinished
        self._after_joiner = False  # the last character laid out was a zero-width joiner
        self.extend(text)

    @property
    def cursor_row(self):
        """The row, counted from 0, on which the cursor stands at the end of the text."""
        return len(self.starts) - 1

    def extend(self, text):
        """Follows `text`, of which the bytes laid out so far are the start."""
        at = self._laid_out
        while at < len(text):
            if not self._after_joiner and (run := ASCII_RUN.match(text, at)):
                self._place_run(at, run.end())
                at = run.end()
                continue
            character, length = character_at(text, at)
            if character is None:
                break
            self._place(at, character_columns(character, self._after_joiner))
            self._after_joiner = character == ZERO_WIDTH_JOINER
            at += length
        self._laid_out = at

    def cut(self, length):
        """Forgets the text from `length` on, and back to the start of the row on which that is. Gives where that
        row begins; the text must be extended again from there."""
        row = max(0, bisect.bisect_left(self.starts, length) - 1)
        del self.starts[row + 1:]
        # A row never begins after a joiner, since what follows one takes no column.
        self._column, self._laid_out, self._after_joiner = 0, self.starts[row], False
        return self._laid_out

    def _place(self, at, columns):
        if self._column + columns > self.width:
            self.starts.append(at)
            self._column = 0
        self._column += columns

    def _place_run(self, at, end):
        """Characters of one column each, a row at a time."""
        while at < end:
            if self._column >= self.width:
                self.starts.append(at)
                self._column = 0
            taken = min(self.width - self._column, end - at)
            self._column += taken
            at += taken


class Drawing:
    """The text drawn behind the prompt, with the cursor at its end. `write` writes to the terminal, `width` gives
    its columns now, and `held` gives a block in which no signal's handler runs, since handlers draw too."""

    def __init__(self, write, width, held):
        self._write, self._width, self._held = write, width, held
        self.text = bytearray()
        self._rows = Rows(width())

    def change(self, keep, more):
        """Draws the text's first `keep` bytes followed by `more`."""
        if not self.text and not more:
            return
        with self._held():
            width = self._width()
            if width != self._rows.width or not self.text:
                up, start = self._rows_back_after_resize(width), 0
            elif keep < len(self.text):
                cursor_row, start = self._rows.cursor_row, self._rows.cut(keep)
                up = cursor_row - self._rows.cursor_row
            elif more:
                up, start = None, len(self.text)
            else:
                return
            del self.text[keep:]
            self.text += more
            self._rows.extend(self.text)
            back = b"" if up is None else b"\r" + (b"\x1b[%dA" % up if up else b"") + ERASE_BELOW
            self._write(back + self.text[start:])

    def end_row(self):
        """Leaves what is drawn on a row of its own; the next drawing starts below it."""
        with self._held():
            if self.text:
                self._write(b"\n")
            self.forget()

    def forget(self):
        self.text = bytearray()
        self._rows = Rows(self._width())

    def draw_again(self):
        """Draws the text again from the start of the row where the cursor stands."""
        self._rows = Rows(self._width(), self.text)
        if self.text:
            self._write(b"\r" + ERASE_BELOW + self.text)

    def _rows_back_after_resize(self, width):
        """How far up the drawing begins, or as near it as is safe (see above), once the terminal is `width`
        columns wide. The text is laid out again from there."""
        up = min(self._rows.cursor_row, Rows(width, self.text).cursor_row)
        self._rows = Rows(width)
        return up
