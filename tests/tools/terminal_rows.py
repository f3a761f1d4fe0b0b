"""What a terminal shows of the bytes written to it, for the tests of what the console draws.

It knows text in UTF-8, carriage returns, line feeds, and the controls that the console draws with (cursor up,
erase below, erase the line), also where they begin with the C1 control CSI, as some terminals take them. It has no
height limit. It gives each character the columns that the C library's wcwidth gives it in a UTF-8 locale, the
rule of terminals, and none where wcwidth says that it cannot be printed. It moves a character that does not fit
whole at the end of a row to the next row.

It can be resized in either of the two ways that terminals have: keeping its rows as they are, cut to the new width,
or breaking each line of text again at the new width, its cursor moving with the text.
"""

import codecs
import ctypes
import locale
import re

COLUMNS = 80

locale.setlocale(locale.LC_CTYPE, "C.UTF-8")
_wcwidth = ctypes.CDLL(None).wcwidth


def width(character):
    return max(0, _wcwidth(ord(character)))


class TerminalRows:
    CONTROL = re.compile(r"(?:\x1b\[|\x9b)(\d*)([A-Za-z])|(.)", re.DOTALL)
    UNFINISHED_CONTROL = re.compile(r"(?:\x1b|\x1b\[\d*|\x9b\d*)$")

    def __init__(self, columns=COLUMNS):
        self.columns = columns
        self.rows, self.row, self.column = [[]], 0, 0
        self.wrapped = [False]  # whether each row goes on from the row above, where the text was wrapped
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._unfinished = ""  # a control that the last piece of output cut short

    def feed(self, data):
        text = self._unfinished + self._decoder.decode(data)
        cut = self.UNFINISHED_CONTROL.search(text)
        self._unfinished = cut[0] if cut else ""
        for found in self.CONTROL.finditer(text[:cut.start()] if cut else text):
            count, command, character = found.groups()
            if character:
                self.character(character)
            else:
                self.control(int(count or 1), command)

    def character(self, character):
        if character == "\r":
            self.column = 0
        elif character == "\n":
            self.move_to(self.row + 1)
        elif not (columns := width(character)):
            line = self.rows[self.row]
            if self.column and self.column <= len(line):
                line[self.column - 1] += character
        else:
            if self.column + columns > self.columns:  # the wrap waits for a character that needs it
                self.move_to(self.row + 1)
                self.column = 0
                self.wrapped[self.row] = True
            line = self.rows[self.row]
            line[len(line):] = " " * (self.column + columns - len(line))
            line[self.column:self.column + columns] = [character] + [""] * (columns - 1)
            self.column += columns

    def control(self, count, command):
        if command == "A":
            self.row, self.column = max(0, self.row - count), min(self.column, self.columns - 1)
        elif command == "J" and count == 2:  # the whole screen
            self.rows, self.wrapped = [[] for _ in self.rows], [False] * len(self.rows)
        elif command == "J":
            del self.rows[self.row][self.column:]
            del self.rows[self.row + 1:]
            del self.wrapped[self.row + 1:]
        elif command == "K" and count == 2:
            self.rows[self.row] = []
        else:
            raise AssertionError(f"unexpected control ESC[{count}{command}")

    def move_to(self, row):
        self.row = row
        self.wrapped[len(self.rows):] = [False] * (row + 1 - len(self.rows))
        self.rows[len(self.rows):] = [[] for _ in range(row + 1 - len(self.rows))]

    def resize(self, columns, reflow=False):
        if reflow:
            self.break_again(columns)
        else:  # the cursor stays on its row, within the new width
            self.rows = [row[:columns] for row in self.rows]
            self.column = min(self.column, columns - 1)
        self.columns = columns

    def break_again(self, columns):
        """Joins each line of text that was wrapped, and wraps it again at `columns`."""
        lines = []
        for number, row in enumerate(self.rows):
            if not (self.wrapped[number] and lines):
                lines.append([])
            if number == self.row:
                cursor = (len(lines) - 1, len(lines[-1]) + self.column)  # a line, and a cell in it
            lines[-1] += row
        self.rows, self.wrapped = [], []
        for number, cells in enumerate(lines):
            cuts = self.cuts(cells, columns)
            if number == cursor[0]:
                row = max(at for at, cut in enumerate(cuts) if cut <= cursor[1])
                self.row, self.column = len(self.rows) + row, min(cursor[1] - cuts[row], columns)
            self.rows += [cells[start:end] for start, end in zip(cuts, cuts[1:] + [len(cells)])]
            self.wrapped += [False] + [True] * (len(cuts) - 1)

    @staticmethod
    def cuts(cells, columns):
        """Where rows of `columns` begin in a line of cells; a wide character's second cell is "" and stays with it."""
        cuts, start = [0], 0
        while len(cells) - start > columns:
            end = start + columns
            while cells[end] == "" and end > start + 1:
                end -= 1
            cuts.append(end)
            start = end
        return cuts

    def text(self):
        rows = ["".join(row).rstrip() for row in self.rows]
        while rows and not rows[-1]:
            rows.pop()
        return rows
