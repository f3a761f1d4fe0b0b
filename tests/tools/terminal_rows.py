"""What a terminal shows of the bytes written to it, for the tests of what the console draws.

It knows text in UTF-8, carriage returns, line feeds, and the controls that the console draws with (cursor up,
erase below, erase the line). It has no height limit. As a terminal does, it gives a wide character two columns and
a combining mark none, and moves a character that does not fit whole at the end of a row to the next row.
"""

import codecs
import re
import unicodedata

COLUMNS = 80


def width(character):
    if unicodedata.category(character) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1


class TerminalRows:
    CONTROL = re.compile(r"\x1b\[(\d*)([A-Za-z])|(.)", re.DOTALL)
    UNFINISHED_CONTROL = re.compile(r"\x1b(\[\d*)?$")

    def __init__(self, columns=COLUMNS):
        self.columns = columns
        self.rows, self.row, self.column = [[]], 0, 0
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
            line = self.rows[self.row]
            line[len(line):] = " " * (self.column + columns - len(line))
            line[self.column:self.column + columns] = [character] + [""] * (columns - 1)
            self.column += columns

    def control(self, count, command):
        if command == "A":
            self.row, self.column = max(0, self.row - count), min(self.column, self.columns - 1)
        elif command == "J":
            del self.rows[self.row][self.column:]
            del self.rows[self.row + 1:]
        elif command == "K" and count == 2:
            self.rows[self.row] = []
        else:
            raise AssertionError(f"unexpected control ESC[{count}{command}")

    def move_to(self, row):
        self.row = row
        self.rows[len(self.rows):] = [[] for _ in range(row + 1 - len(self.rows))]

    def text(self):
        rows = ["".join(row).rstrip() for row in self.rows]
        while rows and not rows[-1]:
            rows.pop()
        return rows
